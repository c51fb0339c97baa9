#pragma once

#include "travik_export.h"

#include <QDialog>
#include <QMap>

#include <memory>

namespace Travik
{
/**
 * Asks for the value of one snippet variable while a snippet is inserted.
 * Accepting with "Make value default" ticked stores the value under the
 * variable's token in the caller's map of saved values; accepting without it
 * takes the token out of that map.
 */
class TRAVIK_EXPORT SnippetVariableDialog : public QDialog
{
    Q_OBJECT
public:
    SnippetVariableDialog(const QString &variableName, QMap<QString, QString> *variables,
                          QWidget *parent = nullptr);
    ~SnippetVariableDialog() override;

    QString variableValue() const;
    bool saveVariableIsChecked() const;

private:
    void slotAccepted();

    class Private;
    std::unique_ptr<Private> d;
};
}
