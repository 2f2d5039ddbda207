#include "core/net/proxy.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>

namespace {

struct ProxyCase {
    char const* value;
    bool usable;
    char const* host;
    int port;
};

TEST(Proxy, ParsesTheFormsProxyVariablesTake)
{
    ProxyCase const cases[] = {
        { "http://proxy.example:3128", true, "proxy.example", 3128 },
        { "HTTP://proxy.example:3128/", true, "proxy.example", 3128 },
        { "proxy.example:8080", true, "proxy.example", 8080 },
        { "proxy.example", true, "proxy.example", 0 },
        { "http://10.0.0.1", true, "10.0.0.1", 0 },
        { "http://10.0.0.1:80/some/path?x=1", true, "10.0.0.1", 80 },
        { "http://user:secret@proxy.example:3128", true, "proxy.example", 3128 },
        { "http://user:p@ss@proxy.example:3128", true, "proxy.example", 3128 },
        { "https://proxy.example:3128", false, "", 0 },
        { "socks5://proxy.example:1080", false, "", 0 },
        { "http://proxy.example:65536", false, "", 0 },
        { "http://proxy.example:99999999999", false, "", 0 },
        { "http://proxy.example:80a", false, "", 0 },
        { "http://proxy.example:", false, "", 0 },
        { "http://:3128", false, "", 0 },
        { "", false, "", 0 },
    };
    for (auto const& c : cases) {
        ClsString host = "stale";
        int port = 7;
        EXPECT_EQ(ParseProxyValue(c.value, host, port), c.usable) << c.value;
        EXPECT_STREQ(host, c.host) << c.value;
        EXPECT_EQ(port, c.port) << c.value;
    }
}

class ProxyEnvironment : public ::testing::Test {
protected:
    void SetUp() override { Clear(); }
    void TearDown() override
    {
        Clear();
        g_strProxy.Free();
        g_nProxyPort = 0;
    }
    static void Clear()
    {
        for (char const* name : { "https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY" })
            unsetenv(name);
    }
};

TEST_F(ProxyEnvironment, HttpsProxyComesFirstThenHttpProxy)
{
    setenv("http_proxy", "http://plain.example:8000", 1);
    setenv("https_proxy", "http://tls.example:3128", 1);
    ReadProxySettings();
    EXPECT_STREQ(g_strProxy, "tls.example");
    EXPECT_EQ(g_nProxyPort, 3128);

    unsetenv("https_proxy");
    setenv("HTTP_PROXY", "http://upper.example:9", 1);
    ReadProxySettings();
    EXPECT_STREQ(g_strProxy, "plain.example");
    EXPECT_EQ(g_nProxyPort, 8000);

    unsetenv("http_proxy");
    ReadProxySettings();
    EXPECT_STREQ(g_strProxy, "upper.example");
}

TEST_F(ProxyEnvironment, NoUsableSettingMeansNoProxy)
{
    g_strProxy = "left.over";
    g_nProxyPort = 1;
    ReadProxySettings();
    EXPECT_TRUE(g_strProxy.IsEmpty());
    EXPECT_EQ(g_nProxyPort, 0);

    setenv("https_proxy", "https://secure-proxy.example:443", 1);
    setenv("http_proxy", "http://plain.example:8000", 1);
    ReadProxySettings();
    EXPECT_TRUE(g_strProxy.IsEmpty());
    EXPECT_EQ(g_nProxyPort, 0);
}

} // namespace
