// The rows of the interpreter configuration dialog and what its buttons, cell edits and drops do
// to a real interpreter.
#include "test_interpreter_objects.h"

#include "CInterpreterDialogPresenter.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using interpreter_test::InterpreterFixture;
using interpreter_test::LineRecorder;
using List = CInterpreterDialogPresenter::List;
using Presenter = CInterpreterDialogPresenter;

// The presenter is built over the interpreter only after the base SetUp has put that interpreter
// in the tree.
class InterpreterDialogPresenter : public InterpreterFixture {
protected:
    void SetUp() override
    {
        InterpreterFixture::SetUp();
        presenter = std::make_unique<Presenter>(interpreter);
    }

    // Result n's target under the lock; at() throws if there is no result n.
    std::string Target(int n)
    {
        std::lock_guard<std::recursive_mutex> lock(interpreter->GetLock());
        return interpreter->GetResults().at(size_t(n) - 1).target;
    }
    // True when both pending lists are empty, that is, when a drop left nothing behind for the
    // next one.
    bool PendingEmpty()
    {
        std::lock_guard<std::recursive_mutex> lock(interpreter->GetLock());
        return interpreter->GetPendingFunctions().empty() && interpreter->GetPendingConnections().empty();
    }
    // Each row's index; for requests this is the slot minus one (slot 7 gives 6).
    std::vector<int> Indices(List list)
    {
        std::vector<int> indices;
        for (const Presenter::Row& row : presenter->GetRows(list))
            indices.push_back(row.index);
        return indices;
    }
    // One column's text for every row; at() throws on a row that has too few cells.
    std::vector<std::string> Column(List list, int column)
    {
        std::vector<std::string> cells;
        for (const Presenter::Row& row : presenter->GetRows(list))
            cells.push_back(row.cells.at(size_t(column)));
        return cells;
    }
    // Hands a line to the presenter as a dropped line. Starred lines act on the selection, and
    // other lines are passed to the interpreter.
    long Drop(const std::string& line) { return presenter->OnLine(0, line.c_str()); }

    std::unique_ptr<Presenter> presenter;
};

// Only the defined slots 2 and 7 get rows. Amp's display name replaces its object name but keeps
// ".ch2"; Lamp has no window, so it is shown as written. The drop redefines only the selected slot
// 7, the list is refilled and the pending lists are emptied.
TEST_F(InterpreterDialogPresenter, RequestRowsCarryTheirSlotAndADropRedefinesTheSelectedOne)
{
    auto amp = MakeObject("Amp", {"gain"});
    amp->displayName = "Main Amp";
    Line("request=2,Lamp*value");
    Line("request=7,Amp.ch2*gain");
    presenter->FillRequestList();
    EXPECT_EQ(Indices(List::Requests), (std::vector<int>{1, 6}));
    EXPECT_EQ(Column(List::Requests, Presenter::REQUEST_NUMBER), (std::vector<std::string>{"2", "7"}));
    EXPECT_EQ(Column(List::Requests, Presenter::REQUEST_TEXT),
              (std::vector<std::string>{"Lamp*value", "Main Amp.ch2*gain"}));

    presenter->SetSelection(List::Requests, {6});
    EXPECT_EQ(Drop("*function=level"), 1);
    EXPECT_EQ(Drop("*connection=Fader9"), 1);
    EXPECT_EQ(Request(7), "Fader9*level");
    EXPECT_EQ(Request(2), "Lamp*value");
    EXPECT_EQ(Column(List::Requests, Presenter::REQUEST_TEXT), (std::vector<std::string>{"Lamp*value", "Fader9*level"}));
    EXPECT_TRUE(presenter->GetSelection(List::Requests).empty()) << "a refill clears the selection";
    EXPECT_TRUE(PendingEmpty());
}

// Slots 1, 2 and 4 are selected. The dropped objects pair with them by position: A1, A2 and A3.
// Each function is applied to them in turn, so mute, the last one, is what remains. Only A1 exists
// to be asked, first for gain and then for mute; slot 3 is untouched.
TEST_F(InterpreterDialogPresenter, EveryPendingFunctionGoesToTheSelectedRowsInTurn)
{
    auto a1 = MakeObject("A1", {"gain", "mute"});
    for (const char* line : {"request=1,X*x", "request=2,X*x", "request=3,X*x", "request=4,X*x"})
        Line(line);
    presenter->FillRequestList();
    presenter->SetSelection(List::Requests, {0, 1, 3});
    Drop("*function=gain,mute");
    Drop("*connection=A1,A2,A3");
    EXPECT_EQ(a1->object.asked, (std::vector<std::string>{"gain", "mute"}));
    EXPECT_EQ(Request(1), "A1*mute");
    EXPECT_EQ(Request(2), "A2*mute");
    EXPECT_EQ(Request(3), "X*x");
    EXPECT_EQ(Request(4), "A3*mute");
    EXPECT_TRUE(PendingEmpty());
}

// A drop with no selection, or with no function pending, defines nothing but still empties both
// lists. The fill count kept here proves the request list was never refilled.
TEST_F(InterpreterDialogPresenter, ADropWithoutSelectionOrFunctionDefinesNothingAndEmptiesThePendingLists)
{
    Line("request=1,X*x");
    presenter->FillRequestList();
    const uint64_t fills = presenter->GetFillCount(List::Requests);

    Drop("*function=gain");  // nothing selected
    Drop("*connection=A1");
    EXPECT_EQ(Request(1), "X*x");
    EXPECT_TRUE(PendingEmpty());

    presenter->SetSelection(List::Requests, {0});  // no function pending
    Drop("*connection=A1,A2");
    EXPECT_EQ(Request(1), "X*x");
    EXPECT_TRUE(PendingEmpty());
    EXPECT_EQ(presenter->GetFillCount(List::Requests), fills) << "nothing defined, nothing refilled";
}

// The object text dropped on a result row, and the target that row must then have.
struct TargetCase {
    const char* dropped;
    const char* target;
};

class InterpreterDialogTargets : public InterpreterDialogPresenter,
                                 public ::testing::WithParamInterface<TargetCase> {};

// With result 2 selected and gain pending, "*connection1=" sets only that row's target. Anything
// after the object's first dot moves behind "*", ahead of the function: "A1.ch2.eq" gives
// "A1*ch2.eq.gain".
TEST_P(InterpreterDialogTargets, ADropOnASelectedResultRowSetsItsTarget)
{
    Line("result=1,\"One\",1,Old*value");
    Line("result=2,\"Two\",2,Old*value");
    presenter->FillResultList();
    presenter->SetSelection(List::Results, {1});
    Drop("*function=gain");
    EXPECT_EQ(Drop(std::string("*connection1=") + GetParam().dropped), 1);
    EXPECT_EQ(Target(2), GetParam().target);
    EXPECT_EQ(Target(1), "Old*value");
    EXPECT_EQ(Column(List::Results, Presenter::RESULT_TARGET),
              (std::vector<std::string>{"Old*value", GetParam().target}));
    EXPECT_TRUE(PendingEmpty());
}

INSTANTIATE_TEST_SUITE_P(Table, InterpreterDialogTargets, ::testing::Values(
    TargetCase{"A1.ch2", "A1*ch2.gain"},
    TargetCase{"A1", "A1*gain"},
    TargetCase{"A1.ch2.eq", "A1*ch2.eq.gain"}));

// A target whose object is in the tree shows that object's display name. "Gone" has no object, so
// it is shown as written.
TEST_F(InterpreterDialogPresenter, TargetsShowTheObjectsDisplayName)
{
    auto amp = MakeObject("Amp", {"gain"});
    amp->displayName = "Main Amp";
    Line("result=1,\"\",1,Amp*gain");
    Line("result=2,\"\",1,Gone*gain");
    presenter->FillResultList();
    EXPECT_EQ(Column(List::Results, Presenter::RESULT_TARGET), (std::vector<std::string>{"Main Amp*gain", "Gone*gain"}));
}

// Editing slot 3's text defines it through the same function and connection lines a drop sends.
// Value cells cannot be edited, and row 0 is refused because slot 1 has no row, so slot 1 stays
// empty.
TEST_F(InterpreterDialogPresenter, EditingARequestCellRedefinesItsSlotThroughTheDropLines)
{
    Line("request=3,X*x");
    presenter->FillRequestList();
    presenter->SetSelection(List::Requests, {2});
    ASSERT_TRUE(presenter->EditCell(List::Requests, 2, Presenter::REQUEST_TEXT, "Fader3*level"));
    EXPECT_EQ(Request(3), "Fader3*level");
    EXPECT_EQ(Column(List::Requests, Presenter::REQUEST_TEXT), (std::vector<std::string>{"Fader3*level"}));

    // Without "*" the text is all keyword: the connection line carries no object.
    presenter->SetSelection(List::Requests, {2});
    // "level" is taken whole as the function, and the connection names no object. Slot 3 keeps its
    // definition and nothing stays pending.
    ASSERT_TRUE(presenter->EditCell(List::Requests, 2, Presenter::REQUEST_TEXT, "level"));
    EXPECT_EQ(Request(3), "Fader3*level");
    EXPECT_TRUE(PendingEmpty());

    EXPECT_FALSE(presenter->EditCell(List::Requests, 2, Presenter::REQUEST_VALUE, "5"));
    EXPECT_FALSE(presenter->EditCell(List::Requests, 0, Presenter::REQUEST_TEXT, "A*b")) << "slot 1 is not shown";
    EXPECT_EQ(Request(1), "");
}

// Name, expression and target cells can be edited, but the value cell cannot. One OnTimer computes
// 6*7 into the value 42, and the save writes exactly the edited cells.
TEST_F(InterpreterDialogPresenter, EditedResultCellsAreWhatTheFileSaves)
{
    Line("result=1,\"\",1,Old*value");
    presenter->FillResultList();
    EXPECT_TRUE(presenter->EditCell(List::Results, 0, Presenter::RESULT_NAME, "Level"));
    EXPECT_TRUE(presenter->EditCell(List::Results, 0, Presenter::RESULT_EXPRESSION, "6*7"));
    EXPECT_TRUE(presenter->EditCell(List::Results, 0, Presenter::RESULT_TARGET, "Amp*gain"));
    EXPECT_FALSE(presenter->EditCell(List::Results, 0, Presenter::RESULT_VALUE, "3"));
    presenter->OnTimer();
    EXPECT_EQ(presenter->GetRows(List::Results).at(0).cells,
              (std::vector<std::string>{"1", "Level", "6*7", "42", "Amp*gain"}));
    EXPECT_EQ(SavedConfiguration(), "result=1,\"Level\",6*7,Amp*gain\r\n");
    EXPECT_NE(interpreter->m_bModified, 0);
}

// The lowest empty slot, 2, is defined as "*", with an empty object and keyword. Once slots 1 to
// MAX_REQUESTS are all defined, a new request adds nothing and the trace reports all 99 taken.
TEST_F(InterpreterDialogPresenter, NewRequestTakesTheFirstEmptySlotAndNeverSlot100)
{
    Line("request=1,A*x");
    Line("request=3,A*x");
    presenter->OnNewRequest();
    EXPECT_EQ(Request(2), "*");
    EXPECT_EQ(Indices(List::Requests), (std::vector<int>{0, 1, 2}));

    for (int n = 4; n <= CInterpreter::MAX_REQUESTS; ++n)
        Line("request=" + std::to_string(n) + ",A*x");
    presenter->OnNewRequest();
    std::lock_guard<std::recursive_mutex> lock(interpreter->GetLock());
    EXPECT_EQ(interpreter->GetRequests().size(), size_t(CInterpreter::MAX_REQUESTS));
    EXPECT_TRUE(trace.contains("all 99 requests are taken"));
}

// Indices 0 and 4 are slots 1 and 5. Deleting them leaves only slot 2, both in the list and in the
// saved file.
TEST_F(InterpreterDialogPresenter, DeleteRequestEmptiesTheSelectedSlots)
{
    Line("request=1,A*x");
    Line("request=2,B*x");
    Line("request=5,C*x");
    presenter->FillRequestList();
    presenter->SetSelection(List::Requests, {0, 4});
    presenter->OnDeleteRequest();
    EXPECT_EQ(Indices(List::Requests), (std::vector<int>{1}));
    EXPECT_EQ(SavedConfiguration(), "request=2,B*x\r\n");
}

// The new expression takes number 3 with expression "1", an empty name, no value yet and target
// "*". One OnTimer fills the values 2, 3 and 1 and reports three changed cells; a second reports
// none. The file saves result 3 with an empty quoted name and an empty target.
TEST_F(InterpreterDialogPresenter, NewExpressionShowsItsValueAfterOneRefresh)
{
    Line("result=1,\"A\",2,X*x");
    Line("result=2,\"B\",3,X*x");
    presenter->FillResultList();
    presenter->OnNewExpression();
    EXPECT_EQ(Indices(List::Results), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(presenter->GetRows(List::Results).at(2).cells, (std::vector<std::string>{"3", "", "1", "", "*"}));

    const std::vector<Presenter::Cell> changed = presenter->OnTimer();
    EXPECT_EQ(Column(List::Results, Presenter::RESULT_VALUE), (std::vector<std::string>{"2", "3", "1"}));
    EXPECT_EQ(changed.size(), 3u);
    EXPECT_TRUE(presenter->OnTimer().empty()) << "unchanged values are left alone";
    // The empty name is saved and read back.
    EXPECT_EQ(SavedConfiguration(), "result=1,\"A\",2,X*x\r\nresult=2,\"B\",3,X*x\r\nresult=3,\"\",1,\r\n");

    // A deleted expression's result is taken again first.
    presenter->SetSelection(List::Results, {1});
    // Deleting result 2 frees its number, so the next new expression takes 2 instead of 4 and
    // there are again three results.
    presenter->OnDeleteExpression();
    EXPECT_EQ(Indices(List::Results), (std::vector<int>{0, 2}));
    presenter->OnNewExpression();
    EXPECT_EQ(Indices(List::Results), (std::vector<int>{0, 1, 2}));
    std::lock_guard<std::recursive_mutex> lock(interpreter->GetLock());
    EXPECT_EQ(interpreter->GetResults().size(), 3u);
}

// OnTimer is polled until it reports a changed cell, which means the worker has read Src's level
// into request 1.
TEST_F(InterpreterDialogPresenter, RequestValuesFollowTheWorker)
{
    auto source = MakeObject("Src", {"level"});
    source->object.values["level"] = "4";
    Line("request=1,Src*level");
    presenter->FillRequestList();
    interpreter->StartThread();
    ASSERT_TRUE(pumpUntil([&] { return !presenter->OnTimer().empty(); }));
    EXPECT_EQ(Column(List::Requests, Presenter::REQUEST_VALUE), (std::vector<std::string>{"4"}));
}

// The worker sends in1*2, which is 2, to Sink as "value=2". After the expression is deleted, the
// source changes to 5.
TEST_F(InterpreterDialogPresenter, ADeletedExpressionIsNoLongerSent)
{
    auto source = MakeObject("Src", {"level"});
    auto sink = MakeObject("Sink", {"value"});
    source->object.values["level"] = "1";
    Line("request=1,Src*level");
    Line("result=1,\"\",in1*2,Sink*value");
    presenter->FillResultList();
    interpreter->StartThread();
    ASSERT_TRUE(pumpUntil([&] { return sink->object.values["value"] == "2"; }));

    presenter->SetSelection(List::Results, {0});
    presenter->OnDeleteExpression();
    EXPECT_TRUE(presenter->GetRows(List::Results).empty());
    source->object.values["level"] = "5";
    ASSERT_TRUE(pumpUntil([&] {
        std::lock_guard<std::recursive_mutex> lock(interpreter->GetLock());
        return interpreter->GetRequests().at(0)->lastValue == "5";
    }));
    // Three more passes after request 1 has read "5" give the worker the chance to send, so Sink
    // holding only its first line shows nothing was sent.
    ASSERT_TRUE(Passes(3));
    EXPECT_EQ(sink->object.lines, (std::vector<std::string>{"value=2"}));
    EXPECT_EQ(SavedConfiguration(), "request=1,Src*level\r\n");
}

// The root's window is swapped for a recorder during the call and then restored, so the line sent
// to the project's window is captured.
TEST_F(InterpreterDialogPresenter, ShowFunctionsAsksTheProjectsWindow)
{
    LineRecorder recorder;
    HWND previous = std::exchange(root.m_hWnd, &recorder);
    presenter->OnShowFunctions();
    root.m_hWnd = previous;
    EXPECT_EQ(recorder.lines, (std::vector<std::string>{"*parameterdlg="}));
}

// A non-drop line reaches the interpreter: result=4 becomes row index 3, and an unknown keyword
// answers 0. After Detach, a new expression adds nothing, a line answers 0 and the result count
// stays at 4.
TEST_F(InterpreterDialogPresenter, OtherLinesGoToTheInterpreterAndADetachedPresenterTouchesNothing)
{
    EXPECT_EQ(Drop("result=4,\"R\",1,X*x"), 1);
    EXPECT_EQ(Drop("nosuchword=1"), 0);
    presenter->FillResultList();
    EXPECT_EQ(Indices(List::Results), (std::vector<int>{3}));

    presenter->Detach();
    presenter->OnNewExpression();
    EXPECT_EQ(Drop("result=5,\"R\",1,X*x"), 0);
    std::lock_guard<std::recursive_mutex> lock(interpreter->GetLock());
    EXPECT_EQ(interpreter->GetResults().size(), 4u);
}

}  // namespace
