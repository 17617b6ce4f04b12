# A program's reference chapter of the manual as its man page: the chapter's title
# gives way to the NAME section, its "##" sections become the page's sections, and
# cmark-gfm writes the roff (tables through tbl, hence the first line).
# -DCMARK=cmark-gfm -DGZIP=gzip -DSRC=chapter.md -DDST=prog.1.gz -DPROGRAM=prog
# -DSUMMARY=... -DVERSION=... -DDATE=...
file(READ "${SRC}" text)
string(REGEX REPLACE "^# [^\n]*\n" "" text "${text}")
string(REGEX REPLACE "(^|\n)## " "\\1# " text "${text}")
string(REGEX REPLACE "(^|\n)### " "\\1## " text "${text}")
# Links between chapters name their chapter; a man page has no such file.
string(REGEX REPLACE "\\[([^]]*)\\]\\([^)]*\\.md(#[^)]*)?\\)" "\\1" text "${text}")
get_filename_component(out_dir "${DST}" DIRECTORY)
get_filename_component(base "${DST}" NAME_WLE)
set(md "${out_dir}/${base}.md")
file(WRITE "${md}" "${text}")
execute_process(COMMAND "${CMARK}" -e table --to man "${md}"
  OUTPUT_VARIABLE roff RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${CMARK} failed on ${SRC}")
endif()
string(TOUPPER "${PROGRAM}" upper)
string(REPLACE "-" "\\-" summary "${SUMMARY}")
set(page "${out_dir}/${base}")
file(WRITE "${page}"
"'\\\" t
.TH ${upper} 1 \"${DATE}\" \"Tarnvale authoring kit ${VERSION}\" \"Tarnvale authoring kit\"
.SH NAME
${PROGRAM} \\- ${summary}
${roff}")
# -n: no name or date in the header, so the same page compresses to the same bytes.
execute_process(COMMAND "${GZIP}" -9nf "${page}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${GZIP} failed on ${page}")
endif()
