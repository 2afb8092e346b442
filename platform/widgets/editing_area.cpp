// keepLinesVisible: see editing_area.h.

#include "platform/widgets/editing_area.h"

#include <QFontMetrics>
#include <QFrame>

void keepLinesVisible(QWidget* area, int lines)
{
    // Measures with the widget's own font.
    keepLinesVisible(area, area->font(), lines);
}

void keepLinesVisible(QWidget* area, const QFont& textFont, int lines)
{
    const auto* frame = qobject_cast<const QFrame*>(area);
    // frameWidth counts one side, so top and bottom double it; for example, 8 lines at 17 pixels
    // with a 1-pixel frame give 138.
    const int border = frame ? 2 * frame->frameWidth() : 0;
    area->setMinimumHeight(lines * QFontMetrics(textFont, area).lineSpacing() + border);
}
