#pragma once
// The document's root object: the document keywords, the table of all objects, the online state
// and the entry through which every keyword line of the system is executed.

#include "CAudioMixer.h"
#include "HOSTINFO.h"

#include <QPoint>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

class CCommandRunner;
class CDocumentFrame;
class CDocumentView;

class CDocumentHost : public HOSTINFO, public CAudioMixer {
public:
    static constexpr size_t FUNCTION_KEYS = 4;
    static constexpr size_t TEXT_LIMIT = REQUEST_TEXT_SIZE - 1;

    CDocumentHost();
    ~CDocumentHost();
    CDocumentHost(const CDocumentHost&) = delete;
    CDocumentHost& operator=(const CDocumentHost&) = delete;

    bool HasHostinfoTable() override;
    CHashTable<HOSTINFO*>* GetHostinfoTable() override;
    long OnLoad(UINT code, long line) override;
    // An empty line or a comment, as preparing the line would find it: OnLoad does nothing with it.
    static bool IsSkippedLine(const char* text);
    long OnSave(UINT saveCode, long file) override;
    long OnSaveToListCtrl(UINT code, long listView) override;
    long OnMessage(UINT code, long request) override;
    long OnSystem(UINT code, long param) override;

    int FindKeyword(const char* keyword) const;
    // Executes one line with the current load code; always 1 so readers go on with the next line.
    int LoadLine(const char* line);

    UINT IsOnline() const { return m_dwOnline; }
    void SetOnline(UINT state);
    // Shows the online state (the frame's tool bar) after every change of it.

    UINT GetLoadCode() const { return m_nLoadCode; }
    void SetLoadCode(UINT code) { m_nLoadCode = code; }

    POINT GetInsertPoint() const { return m_ptInsert; }
    void SetInsertPoint(POINT point) { m_ptInsert = point; }
    // The given point, or the cursor's place (SetInsertPointToCursor) for null.
    void SetInsertPoint(const POINT* point)
    {
        if (point)
            SetInsertPoint(*point);
        else
            SetInsertPointToCursor();
    }
    void ResetInsertPoint() { m_ptInsert = POINT{}; }
    bool HasInsertPoint() const { return m_ptInsert.x != 0 || m_ptInsert.y != 0; }
    // The insert point := the cursor over the view's client area (InsertPointInClient); 20,20
    // without a view.
    void SetInsertPointToCursor();
    // A client position as insert point: each coordinate outside the client area becomes 20. The
    // client's top left corner becomes 1,1, since 0,0 stands for "no insert point".
    static POINT InsertPointInClient(POINT cursor, int clientWidth, int clientHeight);

    int GetActiveLayer() const { return m_nActiveLayer; }
    void SetActiveLayer(int layer) { m_nActiveLayer = layer; }

    // The object joins the active layer; with none its layer set stays as it is.
    void JoinActiveLayer(HOSTINFO* object) const;
    // Puts a newly created object on the page: as loaded while no insert point is set, else at
    // the insert point on the active layer. `keepOnPage` holds a pasted object inside the page.
    void PlaceNewObject(HOSTINFO* object, bool keepOnPage);

    // Lines that follow a creating keyword and name `asked` reach `object`, even when the object
    // had to take another name.
    void PrimeRenamingCache(const std::string& asked, HOSTINFO* object);
    void ClearRenamingCache();
    // The first name `prefix` + 1, 2, ... that no object has. Where the last search for the
    // prefix ended is kept until an object leaves, so a page of many unnamed objects of one kind
    // is named without searching from 1 each time.
    std::string FreeNumberedName(const std::string& prefix);
    // How many table lookups OnLoad has made (diagnostics).
    uint64_t GetLookupCount() const { return m_lookupCount; }

    // Destroys every object's window (their creators delete the objects) and deletes the drawn
    // objects; what stays is removed. `progress` hears the number of objects left after each.
    void DestroyObjects(const std::function<void(size_t left)>& progress = {});
    // Whether `object` is in the root's table (it is not looked at).
    bool HoldsObject(const HOSTINFO* object) const;

    // A name for which lines may collect in a deferral file below Temp.
    static bool IsDeferralName(const std::string& name);
    static std::string DeferralFilePath(const std::string& name);

    const std::string& GetFunctionKeyText(size_t key) const { return m_functionKeys.at(key); }
    void SetFunctionKeyText(size_t key, const char* text);
    // A key press (virtual-key code): F1 to F4 run the root's text for the key. False, with
    // nothing run, for an empty text or any other key.
    BOOL RunFunctionKey(UINT virtualKey);

    bool GetAutologin() const { return m_bAutologin; }
    void SetAutologin(bool on) { m_bAutologin = on; }
    bool GetAutoOnline() const { return m_bAutoOnline != 0; }
    void SetAutoOnline(bool on) { m_bAutoOnline = on ? -1 : 0; }
    bool GetBandwidth() const { return m_bBandwidth; }
    void SetBandwidth(bool on) { m_bBandwidth = on; }
    bool GetDialogLayers() const { return m_bDialogLayers; }
    void SetDialogLayers(bool on) { m_bDialogLayers = on; }
    UINT GetNeverShowAgain() const { return m_dwNeverShowAgain; }
    void SetNeverShowAgain(UINT value) { m_dwNeverShowAgain = value; }
    UINT GetGoingOnlineMode() const { return m_dwGoingOnline; }
    void SetGoingOnlineMode(UINT mode) { m_dwGoingOnline = mode; }

    const std::string& GetResourceFile() const { return m_resourceFile; }
    void SetResourceFile(const std::string& path) { m_resourceFile = path.substr(0, TEXT_LIMIT); }

    // The launcher of every program the document starts; the system's runner unless one was set.
    CCommandRunner& GetCommandRunner();
    void SetCommandRunner(std::shared_ptr<CCommandRunner> runner) { m_commandRunner = std::move(runner); }

    // The main frame and the view that show this root; null while there is none. Each registers
    // itself and unregisters when it goes.
    CDocumentFrame* GetFrame() const { return m_frame; }
    void SetFrame(CDocumentFrame* frame) { m_frame = frame; }
    CDocumentView* GetView() const { return m_view; }
    void SetView(CDocumentView* view) { m_view = view; }

    std::array<uint32_t, 4>& IdleTickState() { return m_idleTick; }
    std::map<int, std::string>& MenuCommands() { return m_menuCommands; }

    // Whether logging option bit n is on (0 login, 1 online, 2 project change, 3 start).
    std::function<bool(int)> m_loggingOption = [](int) { return false; };

private:
    std::string GetRowText(int row);
    long LoadObjectLine(UINT code, const std::string& path, std::string line);
    long LoadDocumentLine(UINT code, const std::string& keyword, const std::string& value, std::string_view line);
    std::string ResolveCachedPrefix(const std::string& path);
    QPoint PageScrollPosition() const;
    static bool AppendToDeferralFile(const std::string& name, const std::string& line);
    void LogOnline(bool online, bool success) const;

    CHashTable<HOSTINFO*> m_objects{16, false};
    UINT m_dwOnline = 0;
    UINT m_dwNeverShowAgain = 0;
    UINT m_dwGoingOnline = 0;
    std::array<std::string, FUNCTION_KEYS> m_functionKeys;
    std::array<uint32_t, 4> m_idleTick{};

    UINT m_nLoadCode = 0;
    POINT m_ptInsert;
    std::string m_resourceFile;
    bool m_bBandwidth = false;
    bool m_bAutologin = false;
    bool m_bDialogLayers = false;
    int m_nActiveLayer = -1;

    std::string m_prefix;
    std::string m_lastName;
    HOSTINFO* m_pLastObject = nullptr;
    std::map<std::string, size_t> m_takenBelow;  // per prefix: every lower number is taken
    uint64_t m_lookupCount = 0;

    std::map<int, std::string> m_menuCommands;
    std::shared_ptr<CCommandRunner> m_commandRunner;
    CDocumentFrame* m_frame = nullptr;
    CDocumentView* m_view = nullptr;
};
