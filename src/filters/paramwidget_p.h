#pragma once

#include "kernel/travik_debug.h"

#include <QWidget>

namespace Travik
{
// The editor child of a parameter widget: the widget itself when it is the
// editor, otherwise its child of that type and object name. A missing editor
// is reported once per call in the library's log and gives null.
template<typename Editor>
Editor *findParamEditor(QWidget *paramWidget, const QString &objectName)
{
    if (!paramWidget) {
        qCWarning(TRAVIK_LOG) << "No parameter widget given to look for" << objectName;
        return nullptr;
    }
    auto *editor = qobject_cast<Editor *>(paramWidget);
    if (!editor || editor->objectName() != objectName) {
        editor = paramWidget->template findChild<Editor *>(objectName);
    }
    if (!editor) {
        qCWarning(TRAVIK_LOG) << "Parameter widget has no child" << objectName;
    }
    return editor;
}
}
