#pragma once

#include <QStringList>

class QWidget;

namespace TravikTest
{
// What a user cannot read in a shown widget: every visible label, button,
// check box, radio button and non-editable combo box below root (root included) whose
// whole text does not fit its current size, and every button that shows
// neither text nor icon. A text that is elided on purpose fits, since the
// widget shows the elided text; such a widget must carry a tooltip, which
// this check does not look at. Editable fields (line edits, editable combo
// boxes) scroll their text and are not checked. Each entry names the widget
// and its text.
//
// A hidden window is shown for the check and hidden again.
//
// The answer depends on fonts and style metrics: it is only asked for under
// the offscreen platform with the Fusion style (anything else is reported
// as a problem), measured with each widget's own font metrics.
QStringList unreadableTexts(QWidget *root);
}

// Fails the current test slot when unreadableTexts(widget) finds anything.
#define TRAVIK_VERIFY_TEXTS_READABLE(widget)                                                                           \
    do {                                                                                                               \
        const QStringList travikProblems = TravikTest::unreadableTexts(widget);                                        \
        QVERIFY2(travikProblems.isEmpty(), qPrintable(travikProblems.join(QLatin1Char('\n'))));                        \
    } while (false)
