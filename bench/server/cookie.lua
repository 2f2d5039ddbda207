-- A GET with the session cookie of a signed-in computer, a seeded session picked at random for each request,
-- so that the look-ups do not all find their rows near the start of the table.
local tokens = {}
function init(args)
  for line in io.lines(args[1]) do tokens[#tokens + 1] = line end
end
function request()
  local next = math.random(#tokens)
  return wrk.format("GET", wrk.path, { Cookie = "SESSIONID=" .. tokens[next] })
end
