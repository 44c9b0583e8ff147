#pragma once
// A window that shows a text file and follows it, made by the frame for the document (the
// "Errors" window with the temporary log file). The document owns the handle; the user may close
// the window while the handle lives.

class CTextFileWindow {
public:
    virtual ~CTextFileWindow() = default;
    // False once the window has been closed.
    virtual bool IsWindow() const = 0;
    // Shows what was written to the file since the last read.
    virtual void AppendNewText() = 0;
};
