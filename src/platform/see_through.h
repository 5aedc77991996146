#pragma once

class QScrollArea;

// Lets the page's own ground (a gradient) show through a scroll area: the area, its viewport and
// its content paint no background of their own. Call it after setWidget(), which turns the
// content's background filling on.
void makeSeeThrough(QScrollArea* area);
