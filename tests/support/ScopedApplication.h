#pragma once
// Gives a test its own application object on a memory platform, installed as
// the program's Application for the test's duration.

#include <memory>

#include "platform/Application.h"
#include "support/MemoryPlatform.h"
#include "ui/Unit1.h"

class ScopedApplication {
public:
    ScopedApplication() : previous_(Application), app_(std::make_unique<TApplication>()) {
        auto platform = std::make_unique<MemoryPlatform>();
        platform_ = platform.get();
        app_->SetNativePlatform(std::move(platform));
        Application = app_.get();
    }
    ~ScopedApplication() {
        Application = previous_;
        Form1 = nullptr;
    }
    ScopedApplication(const ScopedApplication&) = delete;
    ScopedApplication& operator=(const ScopedApplication&) = delete;

    TApplication& app() { return *app_; }
    MemoryPlatform& platform() { return *platform_; }

private:
    TApplication* previous_;
    std::unique_ptr<TApplication> app_;
    MemoryPlatform* platform_ = nullptr;
};
