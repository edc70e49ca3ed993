#pragma once
// The pointer moved and its left button pressed through the X server's XTEST extension, as a
// hand gives it: a release reaches the program whatever the program is doing. Loaded at run time
// (no development headers needed); Ok() is false where the library or the extension is missing.

#include <QPoint>
#include <QTest>

#include <dlfcn.h>

namespace vm::test {

class XTestPointer {
  public:
    XTestPointer()
    {
        x11_ = dlopen("libX11.so.6", RTLD_NOW);
        xtst_ = dlopen("libXtst.so.6", RTLD_NOW);
        if (!x11_ || !xtst_)
            return;
        auto open = reinterpret_cast<void* (*)(const char*)>(dlsym(x11_, "XOpenDisplay"));
        close_ = reinterpret_cast<int (*)(void*)>(dlsym(x11_, "XCloseDisplay"));
        flush_ = reinterpret_cast<int (*)(void*)>(dlsym(x11_, "XFlush"));
        motion_ = reinterpret_cast<int (*)(void*, int, int, int, unsigned long)>(dlsym(xtst_, "XTestFakeMotionEvent"));
        button_ = reinterpret_cast<int (*)(void*, unsigned, int, unsigned long)>(dlsym(xtst_, "XTestFakeButtonEvent"));
        if (open && close_ && flush_ && motion_ && button_)
            display_ = open(nullptr);
    }
    ~XTestPointer()
    {
        if (display_)
            close_(display_);
        if (xtst_)
            dlclose(xtst_);
        if (x11_)
            dlclose(x11_);
    }
    XTestPointer(const XTestPointer&) = delete;
    XTestPointer& operator=(const XTestPointer&) = delete;

    bool Ok() const { return display_ != nullptr; }
    void MoveTo(QPoint global)
    {
        motion_(display_, -1, global.x(), global.y(), 0);
        flush_(display_);
    }
    /// Left button pressed now and released `holdMs` later, timed by the server.
    void Click(unsigned long holdMs)
    {
        button_(display_, 1, 1, 0);
        button_(display_, 1, 0, holdMs);
        flush_(display_);
    }
    /// The left button pressed or released now.
    void Button(bool down)
    {
        button_(display_, 1, down ? 1 : 0, 0);
        flush_(display_);
    }
    /// Moves to `global` (device pixels), lets the widget under it see the pointer, then clicks.
    void ClickAt(QPoint global)
    {
        MoveTo(global);
        QTest::qWait(100);
        Click(60);
    }

  private:
    void* x11_ = nullptr;
    void* xtst_ = nullptr;
    void* display_ = nullptr;
    int (*close_)(void*) = nullptr;
    int (*flush_)(void*) = nullptr;
    int (*motion_)(void*, int, int, int, unsigned long) = nullptr;
    int (*button_)(void*, unsigned, int, unsigned long) = nullptr;
};

} // namespace vm::test
