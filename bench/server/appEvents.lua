-- POST "/appEvents/": one usage event a request, as a signed-in program posts it, from a session picked at random.
local tokens = {}
function init(args)
  for line in io.lines(args[1]) do tokens[#tokens + 1] = line end
end
function request()
  local next = math.random(#tokens)
  local body = '{"datetime":"2026-12-13 10:00:00","event":"app_started","anonymousId":"anon' .. next ..
    '","appSessionId":"run' .. next .. '","platform":"Linux","appVersion":"1.0.3","payload":"{}"}'
  return wrk.format("POST", "/appEvents/", { Cookie = "SESSIONID=" .. tokens[next],
    ["Content-Type"] = "application/json" }, body)
end
