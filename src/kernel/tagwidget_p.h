#pragma once

#include "kernel/tagwidget.h"

namespace Travik
{
// The form's child widgets; shared with the Add Tag dialog, which records the
// form without taking over a conflicting shortcut before its tag exists.
class TRAVIK_NO_EXPORT TagWidget::Private
{
public:
    QLineEdit *tagNameLineEdit = nullptr;
    QCheckBox *textColorCheck = nullptr;
    QCheckBox *backgroundColorCheck = nullptr;
    QCheckBox *textFontCheck = nullptr;
    QCheckBox *inToolBarCheck = nullptr;
    ZvColorCombo *textColorCombo = nullptr;
    ZvColorCombo *backgroundColorCombo = nullptr;
    QCheckBox *textBoldCheck = nullptr;
    QCheckBox *textItalicCheck = nullptr;
    ZvIconButton *iconButton = nullptr;
    ZvKeySequenceWidget *keySequenceWidget = nullptr;

    // Copies the form into the tag. With stealShortcut false a pending
    // take-over of another action's shortcut is left pending, for a caller
    // that must first know whether its own change succeeded.
    void record(const Tag::Ptr &tag, bool stealShortcut) const;
};

}
