#pragma once

#include "filters/missingresourcerepair.h"

#include <QList>
#include <QQueue>

// Answers every question about a missing resource while it lives, from a
// queue of scripted answers, and records what was asked. With an empty queue
// a question is answered "cancelled". The previous handler comes back when the
// recorder is destroyed.
//
//   RepairRecorder repair;
//   repair.chooseIdentity(7);
//   ... code that reads filters interactively ...
//   QCOMPARE(repair.count(), 1);
//   QCOMPARE(repair.last().kind, Travik::MissingResourceRepair::Identity);
class RepairRecorder
{
public:
    using Answer = Travik::MissingResourceRepair::Answer;
    using Request = Travik::MissingResourceRepair::Request;

    RepairRecorder()
    {
        m_previous = Travik::MissingResourceRepair::setHandler([this](const Request &request) {
            m_calls.append(request);
            return m_answers.isEmpty() ? Answer() : m_answers.dequeue();
        });
    }
    ~RepairRecorder() { Travik::MissingResourceRepair::setHandler(m_previous); }
    RepairRecorder(const RepairRecorder &) = delete;
    RepairRecorder &operator=(const RepairRecorder &) = delete;

    void queue(const Answer &answer) { m_answers.enqueue(answer); }
    void cancel() { m_answers.enqueue(Answer()); }
    void chooseFolder(const Ombrel::Collection &folder)
    {
        Answer answer = accepted();
        answer.folder = folder;
        queue(answer);
    }
    void chooseIdentity(uint identity)
    {
        Answer answer = accepted();
        answer.identity = identity;
        queue(answer);
    }
    void chooseTransport(int transport)
    {
        Answer answer = accepted();
        answer.transport = transport;
        queue(answer);
    }
    // A template name, a tag URL or a sound file path.
    void chooseText(const QString &text)
    {
        Answer answer = accepted();
        answer.text = text;
        queue(answer);
    }
    void chooseAccounts(const QStringList &accounts)
    {
        Answer answer = accepted();
        answer.accounts = accounts;
        queue(answer);
    }

    const QList<Request> &calls() const { return m_calls; }
    qsizetype count() const { return m_calls.size(); }
    Request last() const { return m_calls.value(m_calls.size() - 1); }
    qsizetype pendingAnswers() const { return m_answers.size(); }
    void clear() { m_calls.clear(); }

private:
    static Answer accepted()
    {
        Answer answer;
        answer.accepted = true;
        return answer;
    }

    QQueue<Answer> m_answers;
    QList<Request> m_calls;
    Travik::MissingResourceRepair::Handler m_previous;
};
