-- All six requests in turn, for the long run that watches errors and memory.
local tokens, accounts = {}, {}
local next = 0
function init(args)
  for line in io.lines(args[1]) do tokens[#tokens + 1] = line end
  for line in io.lines(args[2]) do
    local username, client, identity = line:match("(%S+) (%S+) (%S+)")
    accounts[#accounts + 1] = { username, client, identity }
  end
  next = math.random(#accounts)
end
function request()
  next = next + 1
  local token = tokens[math.random(#tokens)]
  local kind = next % 6
  if kind == 0 then return wrk.format("GET", "/settings/") end
  if kind == 1 then return wrk.format("GET", "/currencies/", { ["Accept-Language"] = "de-DE,de;q=0.9" }) end
  if kind == 2 then return wrk.format("GET", "/services/", { Cookie = "SESSIONID=" .. token }) end
  if kind == 3 then return wrk.format("GET", "/sessions/", { Cookie = "SESSIONID=" .. token }) end
  if kind == 4 then
    local body = '{"datetime":"2026-12-13 10:00:00","event":"app_started","anonymousId":"anon","appSessionId":"run",' ..
      '"platform":"Linux","appVersion":"1.0.3","payload":"{}"}'
    return wrk.format("POST", "/appEvents/", { Cookie = "SESSIONID=" .. token, ["Content-Type"] = "application/json" },
      body)
  end
  local account = accounts[next % #accounts + 1]
  return wrk.format("POST", "/sessions/", { username = account[1], password = "benchPassword1", client = account[2],
    identity = account[3] })
end
