#pragma once

#include "filters/filteractionwithurl.h"

#include <QProcessEnvironment>
#include <QTemporaryFile>

#include <memory>
#include <vector>

namespace Travik
{
/**
 * Base of the actions that hand the message to a shell command of the user's
 * choosing. The command text may name temporary files holding the message
 * ("%-1") or single MIME parts ("%0" to "%99", numbered in pre-order from the
 * message itself), the item ("%{itemurl}", "%{itemid}") and header values
 * ("%{name}"). The command runs through /bin/sh with the message on standard
 * input and blocks the caller until it ends.
 *
 * Nothing taken from the message or the item is ever written into the shell
 * text: each placeholder becomes a reference to an environment variable of
 * the command ("${TRAVIK_...}"), quoted for the spot where the user wrote it
 * (bare, in double or in single quotes, a here-document body, a case pattern),
 * so every value arrives in one word; a header's is its unfolded value (a
 * line break and the blank after it become one space, a lone CR is dropped;
 * 8-bit bytes and encoded words as written).
 * A value holding NUL, one too long for an environment string, or arguments
 * and environment beyond what the system starts a program with stop the
 * command, and the filter log says why. Where no quoting
 * can keep a value from being read as code, arithmetic or a variable name
 * (eval, let, trap, arithmetic at any depth, an array subscript, a name that
 * read, printf -v, test -v or declare sets, a text that declares an integer
 * variable, the program text of sh -c, awk, sed, perl -e and the like, a
 * shell fed from an earlier stage, a quoted here-document body), the command
 * does not run and the filter log names the construct; the editor says so
 * below the command while it is typed, and the filter stays as typed. A
 * placeholder directly after a backslash or in a shell comment stays as
 * written.
 */
class TRAVIK_EXPORT FilterActionWithCommand : public FilterActionWithUrl
{
    Q_OBJECT
public:
    using TemporaryFiles = std::vector<std::unique_ptr<QTemporaryFile>>;

    FilterActionWithCommand(const QString &name, const QString &label, QObject *parent = nullptr);
    ~FilterActionWithCommand() override;

    QWidget *createParamWidget(QWidget *parent) const override;
    void applyParamWidgetValue(QWidget *paramWidget) override;
    void setParamWidgetValue(QWidget *paramWidget) const override;
    void clearParamWidget(QWidget *paramWidget) const override;

    // The command text with "%-1" and "%0".."%99" turned into references to
    // files holding the message and its parts. Each file is appended to files
    // (in ascending order of the numbers, one per number) and its name bound
    // in environment. Returns an empty string when a file cannot be created
    // or written; the files made so far stay in the list.
    virtual QString expandCommandPlaceholders(const std::shared_ptr<ZvMime::Message> &message, TemporaryFiles &files,
                                              QProcessEnvironment &environment) const;
    // Runs the command on the context's message; with withOutput the command's
    // standard output replaces the message. Returns a FilterAction::ReturnCode.
    virtual ReturnCode runCommand(ItemContext &context, bool withOutput) const;

protected:
    QString helpText() const override;
};
}
