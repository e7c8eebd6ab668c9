#pragma once

class CDataFile;

// Paint options handed to every report painter. The looks in use: the designer's canvas
// (neither mode, boundaries as toggled, grid), page previews (card mode), printing and PDF
// (data mode) and the card view (card and data mode).
struct sReportRenderFlags
{
    explicit sReportRenderFlags(CDataFile *collection = nullptr)
        : collection(collection)
    {}

    // Painting a card or a preview: field texts are cut to what can show.
    bool cardMode = false;
    // Bound values are painted; when clear, the design look (placeholders, icons, numbers).
    bool dataMode = false;
    // Element outlines are drawn in the boundary colour when not in data mode.
    bool showBoundaries = true;
    // Grid line spacing in page units; the grid is drawn when both are above 1.
    double gridStepX = 0.0;
    double gridStepY = 0.0;
    // Image store access for picture elements; may be null.
    CDataFile *collection = nullptr;
};
