#pragma once

#include "travik_export.h"

#include "halvex/sharvamenuwidget.h"

#include <memory>

class QPlainTextEdit;

namespace Travik
{
// Shares the text of a plain-text editor through the desktop's share menu.
class TRAVIK_EXPORT FilterconverttosieveSharvaMenuWidget : public Halvex::SharvaMenuWidget
{
    Q_OBJECT
public:
    FilterconverttosieveSharvaMenuWidget(QWidget *parentWidget, QObject *parent = nullptr);
    ~FilterconverttosieveSharvaMenuWidget() override;

    // The editor whose text is shared (not owned).
    void setEditorWidget(QPlainTextEdit *editor);

    // The editor's text as shown, as UTF-8; empty while no editor is set or
    // after it was destroyed.
    QByteArray sharedText() override;

private:
    class Private;
    std::unique_ptr<Private> d;
};
}
