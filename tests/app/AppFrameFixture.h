#pragma once
// The application's main frame around a client area, linked to a document of its own, its
// services on free local ports.

#include "AppMainFrame.h"
#include "CPNDoc.h"
#include "../workspace/MainFrameFixture.h"

#include <memory>

class AppMainFrameTest : public MainFrameFixture {
protected:
    // The frame of the application around `view`, its services on free local ports.
    AppMainFrame& MakeAppFrame(QWidget* client)
    {
        app = std::make_unique<AppMainFrame>(false);
        ConfigureServices(*app->GetFrame());
        app->Connect(*doc, "V 9.9.9", [](UINT) { return false; }, [](CCmdUI&) { return false; });
        EXPECT_TRUE(app->Create(*doc, client));
        return *app;
    }

    void TearDown() override
    {
        app.reset();
        doc.reset();
        MainFrameFixture::TearDown();
    }

    std::unique_ptr<CPNDoc> doc = std::make_unique<CPNDoc>();
    std::unique_ptr<AppMainFrame> app;
};
