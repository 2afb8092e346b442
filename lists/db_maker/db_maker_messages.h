// DB Maker's message list (its TMsgLanguage, which language files translate): the numbers the window and its
// file manager ask for, and the English texts in that order.
#pragma once

#include <QStringList>

enum DbMakerMessage {
    MsgFieldName = 0,      // 0-8: the field grid's titles
    MsgFiles = 9,
    MsgNoFields = 10,
    MsgAdjustProject = 11,
    MsgCompleted = 12,
    MsgExtract = 13,
    MsgConditionFiles = 14,
    MsgAllFiles = 15,
    MsgColumn = 16,
    MsgFindNotEmpty = 17,
    MsgReplace = 18,
    MsgAttention = 19,
    MsgYes = 20,
    MsgCreateDirectory = 21,
    MsgNewDirectoryName = 22,
    MsgCannotRemove = 23,
    MsgRename = 24,
    MsgNewName = 25,
    MsgSureDelete = 26,
    MsgExcelNotFound = 27,
    MsgCannotStore = 28,
    MsgReplaceFile = 29,
    MsgNoTextViewer = 30,
    MsgFilesSkipped = 31,
    MsgValuesCut = 32,
    MsgRowsCut = 33,
};

QStringList dbMakerMessages();
