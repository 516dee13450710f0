#pragma once

// A titled empty pane that holds the place of a view not built yet, so the frames around it can
// lay out, switch and be tried already. Each is replaced through HostedViews.

#include <QString>
#include <QWidget>

namespace kq {

class PlaceholderPane : public QWidget {
    Q_OBJECT
public:
    explicit PlaceholderPane(const QString& title, QWidget* parent = nullptr, QSize preferred = QSize(320, 160));

    QString title() const { return title_; }

    QSize sizeHint() const override { return preferred_; }
    QSize minimumSizeHint() const override { return {120, 48}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_;
    QSize preferred_;
};

} // namespace kq
