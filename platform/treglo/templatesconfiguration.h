#pragma once

#include "treglo/treglo_export.h"

#include <QWidget>

#include <memory>

class QLabel;

namespace Treglo
{
// Edits the four reply templates (new message, reply, reply to all, forward)
// of a folder, an identity or the global set. The texts are kept in
// "templatesconfigurationrc", group "Templates #<folder id>",
// "Templates #IDENTITY_<id>" or "Templates #Global", keys "NewMessage",
// "Reply", "ReplyAll" and "Forward". A folder without its own text falls
// back to its identity's, an identity to the global set, the global set to
// the built-in texts.
class TREGLO_EXPORT TemplatesConfiguration : public QWidget
{
    Q_OBJECT
public:
    TemplatesConfiguration(QWidget *parent, const QString &name);
    ~TemplatesConfiguration() override;

    // A short explanation for the page around the widget; owned by the
    // widget until placed in a layout.
    QLabel *helpLabel() const;

    void loadFromFolder(const QString &folderId, uint identity);
    void saveToFolder(const QString &folderId);
    void loadFromIdentity(uint identity);
    void saveToIdentity(uint identity);
    void loadFromGlobal();
    void saveToGlobal();

    enum Kind { NewMessage, Reply, ReplyAll, Forward };
    QString text(Kind kind) const;
    void setText(Kind kind, const QString &text);

Q_SIGNALS:
    // The user (or a load) changed one of the texts.
    void changed();

private:
    class Private;
    std::unique_ptr<Private> d;
};
}
