#pragma once

// A view with a state of its own (a sort switch, a search text) that starts afresh whenever the
// editor shows it again after a tab change, as a newly made view would. The editor keeps the
// views of the tabs not shown instead of making them again; this is what it drops.

class QWidget;

namespace kq {

class FreshOnReturn {
public:
    virtual void startAfresh() = 0;

protected:
    ~FreshOnReturn() = default;
};

// Every FreshOnReturn view in `root`, and root itself, starts afresh.
void startViewsAfresh(QWidget* root);

} // namespace kq
