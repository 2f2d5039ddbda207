// The fixture of the application core's tests: a fresh, fully upgraded "client.db" whose folder is the
// support folder, the program offline (no server host) and every singleton of the core freed before and after
// each test.
#pragma once

#include "app/corePlayer.h"
#include "app/dataManager.h"
#include "core/base/directories.h"
#include "data/data.h"
#include "data/user.h"
#include "gui/views/view.h"
#include "media/multiPlayer.h"
#include "tests/support/data/recordFixture.h"
#include "tests/support/data/signIn.h"

#include <gtest/gtest.h>

class AppFixture : public RecordFixture {
protected:
    void SetUp() override
    {
        RecordFixture::SetUp();
        FreeCore();
        ClsString error;
        ASSERT_TRUE(UpgradeDatabase(error)) << error;
        m_savedContent = g_directoryContent;
        m_savedData = g_directoryData;
        // The shell makes both the database's folder.
        g_directoryContent = Database().Folder().Path().c_str();
        g_directoryData = g_directoryContent;
        m_savedResource = g_directoryResource;
        // Slides paginate with the interface fonts.
        g_directoryResource = PSALM_RESOURCE_DIR;
        ClsView::s_font_name = "inter-regular.ttf";
        g_hostConfigured = false;
    }
    void TearDown() override
    {
        FreeCore();
        g_directoryContent = m_savedContent;
        g_directoryData = m_savedData;
        g_directoryResource = m_savedResource;
        g_hostConfigured = false;
        RecordFixture::TearDown();
    }

    static void FreeCore()
    {
        ClsCorePlayer::Free();
        ClsDataManager::Free();
        ClsMultiPlayer::Free();
    }

private:
    ClsString m_savedContent;
    ClsString m_savedData;
    ClsString m_savedResource;
};
