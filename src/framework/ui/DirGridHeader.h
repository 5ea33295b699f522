#pragma once

#include "framework/GridFilter.h"
#include "framework/GridSort.h"

#include <QHash>
#include <QHeaderView>
#include <QList>

class QLineEdit;

// A title as it fits a cell of the given width and height: on one line when it can, else wrapped at
// blanks onto as many lines as the height holds, a line that still does not fit elided.
QString FitHeaderTitle(const QFontMetrics& metrics, const QString& text, int width, int height);

// The title row of a register grid.
// - Multi-level titles: a title "A|B" draws B under a group title A; neighbouring columns with the
//   same group title share one group cell. Titles may have more levels ("A|B|C").
// - Sort markers: clicking a title sorts by that column, clicking it again turns the direction
//   round; with Ctrl several columns are marked, in marking order. The header only keeps the markers
//   and asks for the sorting (sortRequested); the window re-runs the query.
// - The filter row: one editor per column under the titles; Enter or leaving an editor asks for
//   the filter (filterRequested).
class DirGridHeader : public QHeaderView
{
    Q_OBJECT

public:
    struct SortMarker
    {
        int section = -1; // logical index
        bool descending = false;
    };

    explicit DirGridHeader(QWidget* parent = nullptr);

    QList<SortMarker> sortMarkers() const { return m_sortMarkers; }
    void setSortMarkers(const QList<SortMarker>& markers);
    void clearSortMarkers() { setSortMarkers({}); }
    // What a click on a title does to the markers.
    void clickTitle(int section, bool addToMarkers);

    void setFilterRowVisible(bool visible);
    bool filterRowVisible() const { return m_filterVisible; }
    // The texts typed per field (fields without text are absent).
    QHash<QString, QString> filterTexts() const;
    void clearFilterTexts();
    QLineEdit* filterEditor(int section) const { return m_editors.value(section); }

    int levelCount() const { return m_levels; }

    QSize sizeHint() const override;
    void setModel(QAbstractItemModel* model) override;

Q_SIGNALS:
    void sortRequested();
    void filterRequested();
    void heightChanged();

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void updateGeometries() override;

private:
    QStringList titleParts(int section) const;
    void updateLevels();
    QPair<int, int> groupSpan(int section, int level) const; // first and last logical index
    void drawCell(QPainter* painter, const QRect& rect, const QString& text, int markerIndex) const;
    void rebuildEditors();
    void placeEditors();
    int filterHeight() const;
    void onTitleClicked(int section);

    QList<SortMarker> m_sortMarkers;
    Qt::KeyboardModifiers m_pressModifiers;
    bool m_pressInFilter = false;
    int m_levels = 1;
    bool m_filterVisible = false;
    QHash<int, QLineEdit*> m_editors; // logical index -> editor
    QStringList m_editorFields;
    QHash<QString, QString> m_filterTexts;  // field (upper case) -> text, kept over rebuilds
    QHash<QString, QString> m_appliedTexts; // what the last filterRequested saw
};
