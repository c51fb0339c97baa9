#pragma once

#include "halvex/halvex_export.h"

#include <QLineEdit>
#include <QStringList>

class QCompleter;
class QStringListModel;
class ZvConfig;

namespace Halvex
{
// A line edit for a list of e-mail addresses, separated by commas, that
// completes the address being typed (the text after the last comma) from the
// recently used addresses and the contacts of the storage service.
class HALVEX_EXPORT AddresseeLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit AddresseeLineEdit(QWidget *parent = nullptr, bool enableCompletion = true);
    ~AddresseeLineEdit() override;

    bool completionEnabled() const;

    // Where the recently used addresses are kept: group "Recent Addresses",
    // key "Recent Addresses" of that configuration (null: none kept).
    void setRecentAddressConfig(ZvConfig *config);
    ZvConfig *recentAddressConfig() const;
    QStringList recentAddresses() const;
    // Puts the addresses (a comma-separated list) in front of the recent
    // ones; at most 200 are kept.
    void addRecentAddresses(const QString &addresses);

    // What is offered for a typed beginning, in order, without duplicates.
    QStringList completionsFor(const QString &prefix) const;
    QCompleter *completer() const;

private:
    void updateCompletion(const QString &text);
    void insertCompletion(const QString &completion);

    QCompleter *m_completer = nullptr;
    QStringListModel *m_model = nullptr;
    ZvConfig *m_config = nullptr;
};
}
