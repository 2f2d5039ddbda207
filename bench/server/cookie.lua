-- A GET with the session cookie of a signed-in computer, a different seeded session for each request.
local tokens = {}
local next = 0
function init(args)
  for line in io.lines(args[1]) do tokens[#tokens + 1] = line end
end
function request()
  next = next % #tokens + 1
  return wrk.format("GET", wrk.path, { Cookie = "SESSIONID=" .. tokens[next] })
end
