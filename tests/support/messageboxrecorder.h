#pragma once

#include "zvwidgets/zvmessagebox.h"

#include <QList>
#include <QQueue>

// Answers every message box while it lives, from a queue of scripted replies,
// and records what was asked. With an empty queue a box gets its safe answer
// (Ok, SecondaryAction or Cancel). The previous handler comes back when the
// recorder is destroyed. Link the test with zvwidgets (travik brings it).
//
//   MessageBoxRecorder boxes({ZvMessageBox::Continue});
//   ... code that asks ...
//   QCOMPARE(boxes.count(), 1);
//   QCOMPARE(boxes.last().text, u"Really?"_s);
class MessageBoxRecorder
{
public:
    explicit MessageBoxRecorder(const QList<ZvMessageBox::Reply> &answers = {})
    {
        m_answers.append(answers);
        m_previous = ZvMessageBox::setHandler([this](const ZvMessageBox::Request &request) {
            m_calls.append(request);
            if (!m_answers.isEmpty()) {
                return m_answers.dequeue();
            }
            switch (request.type) {
            case ZvMessageBox::QuestionTwoActions:
                return ZvMessageBox::Reply(ZvMessageBox::SecondaryAction);
            case ZvMessageBox::WarningContinueCancel:
                return ZvMessageBox::Reply(ZvMessageBox::Cancel);
            default:
                return ZvMessageBox::Reply(ZvMessageBox::Ok);
            }
        });
    }
    ~MessageBoxRecorder() { ZvMessageBox::setHandler(m_previous); }
    MessageBoxRecorder(const MessageBoxRecorder &) = delete;
    MessageBoxRecorder &operator=(const MessageBoxRecorder &) = delete;

    void queueAnswer(ZvMessageBox::ButtonCode answer, bool dontAskAgain = false)
    {
        m_answers.enqueue(ZvMessageBox::Reply(answer, dontAskAgain));
    }
    const QList<ZvMessageBox::Request> &calls() const { return m_calls; }
    qsizetype count() const { return m_calls.size(); }
    ZvMessageBox::Request last() const { return m_calls.value(m_calls.size() - 1); }
    qsizetype pendingAnswers() const { return m_answers.size(); }
    void clear() { m_calls.clear(); }

private:
    QQueue<ZvMessageBox::Reply> m_answers;
    QList<ZvMessageBox::Request> m_calls;
    ZvMessageBox::Handler m_previous;
};
