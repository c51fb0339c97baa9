/*
 * Provides a share menu for text supplied by a subclass and a label that tells how the share went.
 * Triggering the clipboard action runs shareToClipboard(), which emits either shareSuccess or
 * shareError. The label's two slots take the same arguments as these signals, so they can be
 * connected directly.
 */
#include "halvex/sharvamenuwidget.h"

#include "zvi18n/zvlocalizedstring.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>

using namespace Halvex;

SharvaMenuWidget::SharvaMenuWidget(QWidget *parentWidget, QObject *parent)
    : QObject(parent)
    , m_parentWidget(parentWidget)
    , m_menu(new QMenu(parentWidget))
{
    m_menu->setObjectName(QStringLiteral("sharemenu"));
    QAction *clipboard = m_menu->addAction(QIcon::fromTheme(QStringLiteral("edit-copy")), zvTrc("@action", "Clipboard"));
    clipboard->setObjectName(QStringLiteral("shareclipboard"));
    connect(clipboard, &QAction::triggered, this, &SharvaMenuWidget::shareToClipboard);
}

SharvaMenuWidget::~SharvaMenuWidget()
{
    // The menu belongs to the parent widget only for its window; it goes
    // with this object.
    delete m_menu;
}

QMenu *SharvaMenuWidget::menu() const
{
    return m_menu;
}

void SharvaMenuWidget::shareToClipboard()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard) {
        Q_EMIT shareError(zvTr("The clipboard is not available."));
        return;
    }
    // The text is fetched when the action is triggered, not when the menu is built, and its bytes
    // are read as UTF-8.
    clipboard->setText(QString::fromUtf8(sharedText()));
    // The clipboard has no address to report; slotShareSuccess() answers an empty one with "File
    // was shared."
    Q_EMIT shareSuccess(QString());
}

SharvaMenuMessageWidget::SharvaMenuMessageWidget(QWidget *parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("sharvamenumessagewidget"));
    setWordWrap(true);
    // Messages and addresses come from outside the label, so any markup in them is shown
    // literally.
    setTextFormat(Qt::PlainText);
    setVisible(false);
}

SharvaMenuMessageWidget::~SharvaMenuMessageWidget() = default;

bool SharvaMenuMessageWidget::isError() const
{
    return m_error;
}

void SharvaMenuMessageWidget::slotShareError(const QString &message)
{
    m_error = true;
    setText(zvTr("There was a problem sharing the document: %1", message));
    show();
}

void SharvaMenuMessageWidget::slotShareSuccess(const QString &url)
{
    m_error = false;
    setText(url.isEmpty() ? zvTr("File was shared.") : zvTr("You can find the new request at: %1", url));
    show();
}
