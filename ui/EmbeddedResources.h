#pragma once

// Files compiled into the interface library from resources/ at build time.
namespace zor::resources
{
// resources/fonts/Alata-Regular.ttf
extern const char alataRegularFont[];
extern const int alataRegularFontSize;

// resources/images: the controller indicator strips (101 frames of 280 x 12 each).
extern const char unipolarIndicatorStrip[];
extern const int unipolarIndicatorStripSize;
extern const char bipolarIndicatorStrip[];
extern const int bipolarIndicatorStripSize;

// resources/images: the routing picture (3 frames of 704 x 224).
extern const char routingStrip[];
extern const int routingStripSize;

// resources/images: the delete button's trash can (128 x 128).
extern const char trashCan[];
extern const int trashCanSize;
} // namespace zor::resources
