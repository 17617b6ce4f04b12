# One chapter of the manual as an HTML page: cmark-gfm renders the Markdown, links
# between chapters are turned from .md (as they read in the sources) to .html, and a
# small frame adds the title and the way back to the contents.
# -DCMARK=cmark-gfm -DSRC=chapter.md -DDST=chapter.html
file(READ "${SRC}" text)
string(REGEX MATCH "^# ([^\n]*)" _ "${text}")
set(title "${CMAKE_MATCH_1}")
execute_process(COMMAND "${CMARK}" -e table --to html "${SRC}"
  OUTPUT_VARIABLE body RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${CMARK} failed on ${SRC}")
endif()
string(REGEX REPLACE "href=\"([^\":#]+)\\.md([#\"])" "href=\"\\1.html\\2" body "${body}")
get_filename_component(name "${SRC}" NAME_WE)
set(nav "")
if(NOT name STREQUAL "index")
  set(nav "<p class=\"nav\"><a href=\"index.html\">Contents</a></p>\n")
endif()
file(WRITE "${DST}.tmp"
"<!DOCTYPE html>
<html lang=\"en\">
<head>
<meta charset=\"utf-8\">
<title>${title} - Tarnvale editor manual</title>
<style>
body { font-family: sans-serif; max-width: 60em; }
code { font-family: monospace; }
table { border-collapse: collapse; }
th, td { border: 1px solid #999; padding: 2px 6px; text-align: left; }
p.nav { font-size: small; }
</style>
</head>
<body>
${nav}${body}</body>
</html>
")
file(RENAME "${DST}.tmp" "${DST}")
