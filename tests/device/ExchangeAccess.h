#pragma once

#include "DeviceExchange.h"

// Sets the exchange's state directly, as a test needs before it calls a
// reply handler by hand; nothing is awaited afterwards.
struct DeviceExchangeTestAccess
{
    static void setState(DeviceExchange &exchange, DeviceOperations::OperationState state)
    {
        exchange.finish();
        exchange.m_state = state;
    }
};
