#pragma once

// Resets velmora-zdb's process-wide state around each test and captures the
// log lines.

#include "FaultReport.h"
#include "Hal.h"
#include "ImageStore.h"
#include "Log.h"
#include "Machine.h"
#include "TestImage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

class RunnerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        vm_reset();
        zorv_hal_reset();
        image_clear();
        run_mode_set(RUN_MODE_LOCAL);
        script_output_set_sink(nullptr);
        device_config() = DeviceConfig{};
        log_set_mask(LOG_NOTE | LOG_CORE | LOG_HAL | LOG_SYS);
        log.str(std::string());
        log.clear();
        log_set_stream(&log);
    }

    void TearDown() override
    {
        log_set_stream(nullptr);
        log_set_mask(0);
    }

    // Loads the image; expects vm_load to succeed.
    void load(const TestImage &image)
    {
        const std::vector<uint8_t> bytes = image.build();
        image_assign(bytes.data(), uint32_t(bytes.size()));
        ASSERT_EQ(vm_load(), 0) << log.str();
    }

    // Runs until halt or fault, at most maxSteps steps; returns vm_exec's code
    // (0 when the budget ran out).
    int run(unsigned maxSteps = 10000)
    {
        for (unsigned i = 0; i < maxSteps; ++i) {
            const int result = vm_exec();
            if (result != 0)
                return result;
        }
        return 0;
    }

    uint32_t reg(unsigned index) const { return zorv_vm.regs[index]; }
    uint32_t errorCode() const { return zorv_vm.flags & VM_ERROR_MASK; }
    bool faulted() const { return (zorv_vm.flags & VM_SEGV) != 0; }
    bool logHas(const std::string &text) const { return log.str().find(text) != std::string::npos; }

    std::ostringstream log;
};
