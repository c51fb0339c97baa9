#pragma once

#include "zvwidgets/zvwidgets_export.h"

#include <QFrame>

class QLabel;
class QToolButton;

// An inline message shown inside a window: a framed text with a colour by
// its type and an optional close button.
class ZVWIDGETS_EXPORT ZvMessageWidget : public QFrame
{
    Q_OBJECT
public:
    enum MessageType {
        Positive,
        Information,
        Warning,
        Error,
    };

    explicit ZvMessageWidget(QWidget *parent = nullptr);
    ~ZvMessageWidget() override;

    QString text() const;
    void setText(const QString &text);
    MessageType messageType() const;
    void setMessageType(MessageType type);
    bool wordWrap() const;
    void setWordWrap(bool wordWrap);
    bool isCloseButtonVisible() const;
    void setCloseButtonVisible(bool visible);

public Q_SLOTS:
    // Shows or hides the message (without animation here).
    void animatedShow();
    void animatedHide();

Q_SIGNALS:
    void hideAnimationFinished();
    void showAnimationFinished();

private:
    void updateStyle();

    QLabel *m_label = nullptr;
    QToolButton *m_closeButton = nullptr;
    MessageType m_type = Information;
};
