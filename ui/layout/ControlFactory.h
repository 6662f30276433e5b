#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QRgb>
#include <QString>

class QLabel;
class QWidget;

namespace tessor::ui {

class FoldToggle;
class PictureControl;

// The window's colours, named for where they are used.
inline constexpr QRgb kWindowColour = 0xFDFDFD;
inline constexpr QRgb kSidebarColour = 0xCACACA;
inline constexpr QRgb kSectionColour = 0xF9F9F9;
inline constexpr QRgb kHeaderColour = 0xA2A2A2;
inline constexpr QRgb kCommandRestColour = 0xEEEEEE;
inline constexpr QRgb kCommandHoverColour = 0xFFFFFF;
inline constexpr QRgb kReportPanelColour = 0xFFFFFF;
inline constexpr QRgb kReportTextColour = 0x804040;

// Calibri at a pixel size; Carlito has the same metrics and stands in for it where Calibri
// is missing.
QFont CalibriFont(int pixelSize, bool bold);
// The face of controls that set none: the system's sans-serif at 11 pixels.
QFont DefaultWindowFont();

// Small builders for the kinds of control the window is made of; each returns a child of
// parent named name (so tests find it) at geometry.
QWidget* MakePanel(QWidget* parent, const char* name, const QRect& geometry, QRgb colour);
// A transparent label in the given font and colour, at geometry's corner and height and as
// wide as geometry or its caption, whichever is wider. The layout's widths were measured with
// Calibri; Carlito runs a pixel or two wider at these sizes, and a label cut short would lose its
// last letter.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QRect& geometry,
                  const QFont& font, const QColor& colour);
// A picture from the compiled-in artwork (":/artwork/<file>"), drawn unscaled.
PictureControl* MakePicture(QWidget* parent, const char* name, const QRect& geometry,
                            const char* artworkFile);
// The same for a picture that folds a section, named for screen readers after the section's title.
FoldToggle* MakeFoldToggle(QWidget* parent, const char* name, const QRect& geometry,
                           const char* artworkFile, const QString& sectionTitle);

}  // namespace tessor::ui
