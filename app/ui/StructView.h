#pragma once

// The structure preview: one line of coloured segments that shows how a file name is
// cut into pieces, as parsed or as converted. The line is drawn into a back buffer of
// the view's size on every paint and reaches the screen in one copy.
//
// The view also carries an analyzer. The one inside the parse preview holds the
// standard delimiter set in effect and parses every name of the system.

#include "engine/NameAnalyzer.h"
#include "engine/NameRecord.h"
#include "platform/types.h"

#include <QImage>
#include <QWidget>

class CStructView : public QWidget {
    Q_OBJECT

public:
    explicit CStructView(QWidget* parent = nullptr);

    // Creates the back buffer at the view's present size. The dialog calls it once,
    // when its layout has first given the view its size; until then painting draws
    // nothing. From then on the buffer follows the view as the window is resized.
    void InitBuffer();

    void SetDelimiters(const char* chars) { m_analyzer.SetDelimiters(chars); }
    int Parse(NameRecord& rec) const { return m_analyzer.Parse(rec); }
    // The converted-list pass hands the parser to the engine, which parses each row.
    const CNameAnalyzer& analyzer() const { return m_analyzer; }

    // Keeps a copy of rec. With an entry list the record is drawn as a converted name
    // in that order, without one as a parse. The list is not copied: it belongs to the
    // element order, which outlives the view. Draws nothing by itself; the caller asks
    // for a repaint.
    void SetRecord(const NameRecord& rec, const CUIntArray* list);
    const NameRecord& GetRecord() const { return m_record; }
    // Shows no name at all, in the way the view last drew one, and repaints.
    void Clear();

    // Draws the record as one line into painter, over a white area of the view's size.
    void Render(QPainter& painter) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CNameAnalyzer m_analyzer;
    NameRecord m_record{};
    const CUIntArray* m_orderEntries = nullptr;
    QImage m_backBuffer;
};
