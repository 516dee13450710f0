#pragma once

// Draws a sample configuration the way the editor draws it, for the picture shown in the sample
// pane.

#include <QImage>
#include <QString>

#include <memory>
#include <vector>

#include "keycodes/Layer.h"

namespace kq {

class Configuration;

struct SamplePicture {
    QImage image;  // null when it could not be drawn
    QString error; // why not
};

// One keyboard of a picture: the layer shown, and a caption above it (none when empty).
struct PictureLayer {
    Layer layer = Layer::layer0;
    QString caption;
};

// The configuration's keyboard drawn by the editor's own keyboard view, offscreen, once per
// layer, one above the other, scaled to `width` pixels.
SamplePicture drawSamplePicture(const std::shared_ptr<Configuration>& configuration, int width,
                                const std::vector<PictureLayer>& layers = {PictureLayer{}});

} // namespace kq
