#pragma once
// The base of the objects a page draws rather than shows in a window of their own (bitmaps,
// textboxes, the interpreter's host object): the drawing interface, a link that a double click
// opens, and the operations the view calls on such an object.

#include "CDrawable.h"
#include "HOSTINFO.h"

#include <memory>
#include <string>

class CCommandRunner;

class BASALT_EXPORT CPlacedObject : public HOSTINFO, public CDrawable {
public:
    CPlacedObject() = default;

    // Slots 38..41, after those of HOSTINFO, in this order. The defaults do nothing, except
    // OpenLink, which opens a non-empty link with the desktop's opener.
    virtual void Delete();
    virtual void ShowPropertyDialog();
    virtual void OpenLink();
    virtual void EditCaption();

    // The file or program the object opens; empty for none.
    const std::string& GetLink() const { return m_link; }
    void SetLink(const std::string& link) { m_link = link; }

    // The launcher of OpenLink for every placed object; the system's runner unless one was set.
    static void SetLinkRunner(std::shared_ptr<CCommandRunner> runner);

protected:
    ~CPlacedObject() = default;

private:
    std::string m_link;
};
