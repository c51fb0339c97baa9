/*
 * Draws a framed strip with a text label and a close button, tinted by message type. Showing and
 * hiding take effect at once, and each ends with its finished signal, sent within the same call.
 * The type is kept in a member, and the background is worked out from it at construction and again
 * at each type change.
 */
#include "zvwidgets/zvmessagewidget.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QToolButton>

ZvMessageWidget::ZvMessageWidget(QWidget *parent)
    : QFrame(parent)
    , m_label(new QLabel(this))
    , m_closeButton(new QToolButton(this))
{
    auto *layout = new QHBoxLayout(this);
    m_label->setObjectName(QStringLiteral("messagewidgetlabel"));
    m_label->setTextInteractionFlags(Qt::TextBrowserInteraction);
    layout->addWidget(m_label, 1);
    m_closeButton->setAutoRaise(true);
    m_closeButton->setIcon(QIcon::fromTheme(QStringLiteral("dialog-close")));
    // A click goes through animatedHide() rather than hide(), so that it also emits
    // hideAnimationFinished().
    connect(m_closeButton, &QToolButton::clicked, this, &ZvMessageWidget::animatedHide);
    layout->addWidget(m_closeButton, 0, Qt::AlignTop);
    setFrameShape(QFrame::StyledPanel);
    updateStyle();
}

ZvMessageWidget::~ZvMessageWidget() = default;

QString ZvMessageWidget::text() const
{
    return m_label->text();
}

void ZvMessageWidget::setText(const QString &text)
{
    m_label->setText(text);
}

ZvMessageWidget::MessageType ZvMessageWidget::messageType() const
{
    return m_type;
}

void ZvMessageWidget::setMessageType(MessageType type)
{
    m_type = type;
    updateStyle();
}

bool ZvMessageWidget::wordWrap() const
{
    return m_label->wordWrap();
}

void ZvMessageWidget::setWordWrap(bool wordWrap)
{
    m_label->setWordWrap(wordWrap);
}

bool ZvMessageWidget::isCloseButtonVisible() const
{
    // isHidden() reflects the button's own setting; isVisible() would also be false while the
    // whole message is hidden.
    return !m_closeButton->isHidden();
}

void ZvMessageWidget::setCloseButtonVisible(bool visible)
{
    m_closeButton->setVisible(visible);
}

void ZvMessageWidget::animatedShow()
{
    show();
    Q_EMIT showAnimationFinished();
}

void ZvMessageWidget::animatedHide()
{
    hide();
    Q_EMIT hideAnimationFinished();
}

void ZvMessageWidget::updateStyle()
{
    QColor colour;
    switch (m_type) {
    case Positive:
        colour = QColor(39, 174, 96);
        break;
    case Information:
        colour = QColor(61, 174, 233);
        break;
    case Warning:
        colour = QColor(246, 116, 0);
        break;
    case Error:
        colour = QColor(218, 68, 83);
        break;
    }
    QPalette p = palette();
    QColor background = colour;
    // Alpha 50 of 255 is about 20 percent, so the type's colour is laid on as a light tint.
    background.setAlpha(50);
    p.setColor(QPalette::Window, background);
    setPalette(p);
    // A child widget does not paint its own Window colour unless this is on.
    setAutoFillBackground(true);
}
