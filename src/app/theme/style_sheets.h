#pragma once

#include <QColor>
#include <QString>

// Every style sheet of the pages is built here from the theme's colours, so a button, slider or
// scroll bar looks the same wherever it stands and follows the scheme the same way.
namespace StyleSheets {

// "rgba(r,g,b,a)" with the alpha as a fraction, as style sheets take it.
QString rgba(const QColor& colour);

// A form's button: `fill` behind bold `text`, a lighter fill under the pointer, the focus ring
// in the text colour and the scheme's disabled colours. Push and tool buttons alike.
QString button(const QColor& fill, const QColor& text, int radius = 8);
// The circular "-" and "+" of a stepper row, and the colour of the sign drawn on them.
QString roundButton();
QColor roundButtonSignColor();
// A borderless icon button (the information buttons beside fields and rows).
QString iconButton();
// The horizontal slider of a stepper row, drawn in the scheme's accent.
QString slider();
// A one-pixel rule in the dialogs' border colour.
QString divider();
// A vertical scroll bar over the page gradient: the toolkit's own is drawn for the light
// scheme only.
QString scrollBar();

// The filled buttons of the pushed pages: white bold text on `fill`; `state` ("disabled" or
// "pressed") takes `stateFill`.
QString pageButton(const QString& fill, const QString& padding, const QString& state,
                   const QString& stateFill);
// The one wide button of the welcome dialog.
QString welcomeButton();
// A flat button that reads as an underlined link in `colour`.
QString linkButton(const QColor& colour);

} // namespace StyleSheets
