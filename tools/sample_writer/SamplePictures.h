#pragma once

// Draws a sample configuration the way the editor draws it, for the picture shown in the sample
// pane.

#include <QImage>
#include <QString>

#include <memory>

namespace kq {

class Configuration;

struct SamplePicture {
    QImage image;  // null when it could not be drawn
    QString error; // why not
};

// The configuration's keyboard drawn by the editor's own keyboard view, offscreen, scaled to
// `width` pixels.
SamplePicture drawSamplePicture(const std::shared_ptr<Configuration>& configuration, int width);

} // namespace kq
