// DB Maker's message texts: see db_maker_messages.h.

#include "lists/db_maker/db_maker_messages.h"

// Builds a new list on each call. Entry n is the text for DbMakerMessage value n, so MsgValuesCut
// (32) reads the 33rd of the 34 entries.
QStringList dbMakerMessages()
{
    // The order is the contract with the enum: adding or dropping a text here without renumbering
    // the enum shifts every later message. The %s and %d markers are left unfilled in these texts.
    return {"Field Name", "Field begin", "Field end", "Identifier number", "Number of symbols", "Number of words",
            "Number of lines", "Line number", "Unique", "Files",
            "No field is defined: give at least one row of the field grid a name, then extract again.",
            "Adjust DB maker project", "Completed", "Extract", "Conditions files", "All files", "Column",
            "The Field \"Find\" is not empty.", "Replace", "Attention", "Yes", "Create Directory",
            "Enter new directory name", "Cannot remove directory", "Rename", "Enter new name",
            "Are you sure you want to delete", "Excel Not Found!",
            "These values cannot be kept as they are in the project file (a \"|\" is left out, blanks are lost):",
            "The file %s already exists. Replace it?",
            "No program is set to show text files (text/plain), so the file cannot be viewed.",
            "%d file(s) could not be read.",
            "%d value(s) in records too long to hold ran on past 1 MB and were cut there.",
            "%d table row(s) or line(s) ran on past 16 MB and were cut there; the values after that point were "
            "left out."};
}
