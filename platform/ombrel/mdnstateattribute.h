/*
 * Declares an attribute that holds a single notification state and offers the type name, cloning
 * and byte conversion that the attribute base class asks for.
 */
#pragma once

#include "ombrel/ombrel_export.h"

#include "ombrel/attribute.h"

namespace Ombrel
{

// Which answer was given to a message's request for a disposition notification.
class OMBREL_EXPORT MDNStateAttribute : public Attribute
{
public:
    // The values run from 0 to 8 without gaps. The constructor's default is MDNStateUnknown, which
    // is distinct from MDNNone.
    enum MDNSentState {
        MDNStateUnknown = 0,
        MDNNone = 1,
        MDNIgnore = 2,
        MDNDisplayed = 3,
        MDNDeleted = 4,
        MDNDispatched = 5,
        MDNProcessed = 6,
        MDNDenied = 7,
        MDNFailed = 8,
    };

    explicit MDNStateAttribute(MDNSentState state = MDNStateUnknown);
    QByteArray type() const override; // "MDNStateAttribute"
    MDNStateAttribute *clone() const override;
    QByteArray serialized() const override;
    void deserialize(const QByteArray &data) override;

    MDNSentState mdnState() const;
    void setMDNState(MDNSentState state);

private:
    MDNSentState m_state;
};

} // namespace Ombrel
