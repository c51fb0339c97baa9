#pragma once

#include "sendro/sendro_export.h"

#include <QComboBox>

namespace Sendro
{
// A combo box of the transport manager's transports by name, the default
// one chosen at first. It follows the manager's changes and keeps its choice
// while that transport exists.
class SENDRO_EXPORT TransportComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit TransportComboBox(QWidget *parent = nullptr);
    ~TransportComboBox() override;

    int currentTransportId() const; // -1 when the list is empty
    void setCurrentTransport(int transportId);
    bool isEmpty() const;

Q_SIGNALS:
    void transportRemoved(int id, const QString &name);

private:
    void fill();
};
}
