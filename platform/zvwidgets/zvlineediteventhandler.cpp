/*
 * Installs an event filter that swallows Return and Enter on a line edit and emits returnPressed()
 * in its place.
 */
#include "zvwidgets/zvlineediteventhandler.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace
{
class ReturnKeyCatcher : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Accepting ShortcutOverride claims the key for the edit before a shortcut can use it; the
        // KeyPress then follows.
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                if (event->type() == QEvent::KeyPress) {
                    if (auto *edit = qobject_cast<QLineEdit *>(watched)) {
                        // The edit never sees the filtered key, so its signal has to be emitted
                        // here.
                        Q_EMIT edit->returnPressed();
                    }
                }
                event->accept();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};
}

namespace ZvLineEditEventHandler
{
void catchReturnKey(QObject *lineEdit)
{
    if (qobject_cast<QLineEdit *>(lineEdit)) {
        // The edit owns the filter, which is deleted with it.
        lineEdit->installEventFilter(new ReturnKeyCatcher(lineEdit));
    }
}
}
