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

// resources/images: the header buttons' icons, 128 x 128, in the states Normal, Over, Down.
#define ZOR_DECLARE_HEADER_ICON(name)                                                          \
    extern const char headerIcon##name##Normal[];                                              \
    extern const int headerIcon##name##NormalSize;                                             \
    extern const char headerIcon##name##Over[];                                                \
    extern const int headerIcon##name##OverSize;                                               \
    extern const char headerIcon##name##Down[];                                                \
    extern const int headerIcon##name##DownSize;
ZOR_DECLARE_HEADER_ICON (Prev)
ZOR_DECLARE_HEADER_ICON (Next)
ZOR_DECLARE_HEADER_ICON (List)
ZOR_DECLARE_HEADER_ICON (Info)
ZOR_DECLARE_HEADER_ICON (Load)
ZOR_DECLARE_HEADER_ICON (Save)
ZOR_DECLARE_HEADER_ICON (Write)
ZOR_DECLARE_HEADER_ICON (Upload)
ZOR_DECLARE_HEADER_ICON (Settings)
ZOR_DECLARE_HEADER_ICON (Keyboard)
#undef ZOR_DECLARE_HEADER_ICON
// resources/images: the delete button's trash can (128 x 128).
extern const char trashCan[];
extern const int trashCanSize;
} // namespace zor::resources
