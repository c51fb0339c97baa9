/*
 * Hands the share menu the text of an editor it does not own. The text is read anew on each
 * sharedText() call and never cached.
 */
#include "filters/filterconverttosievesharvamenuwidget.h"

#include <QPlainTextEdit>
#include <QPointer>

using namespace Travik;

class TRAVIK_NO_EXPORT FilterconverttosieveSharvaMenuWidget::Private
{
public:
    // Becomes null by itself when the editor is destroyed, which sharedText() relies on.
    QPointer<QPlainTextEdit> editor;
};

FilterconverttosieveSharvaMenuWidget::FilterconverttosieveSharvaMenuWidget(QWidget *parentWidget, QObject *parent)
    : Halvex::SharvaMenuWidget(parentWidget, parent)
    , d(std::make_unique<Private>())
{
}

FilterconverttosieveSharvaMenuWidget::~FilterconverttosieveSharvaMenuWidget() = default;

void FilterconverttosieveSharvaMenuWidget::setEditorWidget(QPlainTextEdit *editor)
{
    d->editor = editor;
}

QByteArray FilterconverttosieveSharvaMenuWidget::sharedText()
{
    if (!d->editor) {
        return {};
    }
    return d->editor->document()->toPlainText().toUtf8();
}
