#pragma once

#include "platform/widgets/GridStyleSheet.h"

#include <QList>

// The grid style sheets that the document windows take by index:
// 0 customer-side windows (and the tax map window), 1 supplier-side windows, 2 unused.
class StyleRepository
{
public:
    enum Index { DevExpress = 0, Maple = 1, GLCB = 2 };

    StyleRepository();

    int Count() const { return int(m_sheets.size()); }
    const plat::GridStyleSheet &StyleSheets(int index) const { return m_sheets.at(index); }

    const plat::GridStyleSheet &gvStyleDevExpress() const { return m_sheets.at(DevExpress); }
    const plat::GridStyleSheet &gvStyleMaple() const { return m_sheets.at(Maple); }
    const plat::GridStyleSheet &gvGLCB() const { return m_sheets.at(GLCB); }

private:
    QList<plat::GridStyleSheet> m_sheets;
};
