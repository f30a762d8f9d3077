/*
 * Supplies, as one constant CSS text, the look HTML elements have before any other rule: which are
 * blocks, lists, table parts or hidden, and their margins, fonts and form control boxes. The code
 * only hands the text out, so all behaviour lies in the rules and in how they override each other.
 * Broad group rules come first and narrower ones refine them, by a more specific selector or by
 * standing later.
 */
#include "platform/web/WebStyleSheet.h"

namespace platform {

// Returns a string literal: it lasts for the whole process, is the same on each call and must not
// be freed or written to.
const char* webDefaultStyleSheet()
{
    // The raw literal runs to the closing )css", so quotes and brackets need no escapes. Order
    // counts between equally specific selectors: textarea's 48px height must stay after the 17px
    // it shares with input. [hidden] outranks the later div rule because an attribute selector is
    // more specific. Cells inherit vertical-align from the row and the row from its group, so all
    // three rules are needed to get middle. Heading margins use the heading's own font size: with
    // a 16px parent, h1 is 32px and its margin 0.67 * 32 = 21.44px. Controls have 13 * 1.3 =
    // 16.9px lines, which fit the 17px height.
    return R"css(
html { display: block; }
head, meta, title, link, style, script, base, template, noscript, [hidden] { display: none; }
body { display: block; margin: 8px; }
pelora-block { display: block; }

address, article, aside, blockquote, center, dd, details, dialog, dir, div, dl, dt, fieldset,
figcaption, figure, footer, form, frameset, h1, h2, h3, h4, h5, h6, header, hgroup, hr, legend,
main, menu, nav, ol, p, pre, section, summary, ul, listing, plaintext, xmp { display: block; }

p, blockquote, figure, dl, pre, listing, xmp, plaintext { margin-top: 1em; margin-bottom: 1em; }
blockquote, figure { margin-left: 40px; margin-right: 40px; }
center { text-align: center; }
address, cite, dfn, em, i, var { font-style: italic; }
b, strong, th { font-weight: bold; }
small { font-size: smaller; }
big { font-size: larger; }
sub { vertical-align: sub; font-size: smaller; }
sup { vertical-align: super; font-size: smaller; }
u, ins { text-decoration: underline; }
s, strike, del { text-decoration: line-through; }
pre, code, kbd, samp, tt, listing, xmp, plaintext { font-family: monospace; }
pre, listing, xmp, plaintext { white-space: pre; }
nobr { white-space: nowrap; }
hr { margin: 0.5em auto; border-style: inset; border-width: 1px; border-color: #a0a0a0; height: 0; }

h1 { font-size: 2em; margin-top: 0.67em; margin-bottom: 0.67em; font-weight: bold; }
h2 { font-size: 1.5em; margin-top: 0.83em; margin-bottom: 0.83em; font-weight: bold; }
h3 { font-size: 1.17em; margin-top: 1em; margin-bottom: 1em; font-weight: bold; }
h4 { margin-top: 1.33em; margin-bottom: 1.33em; font-weight: bold; }
h5 { font-size: 0.83em; margin-top: 1.67em; margin-bottom: 1.67em; font-weight: bold; }
h6 { font-size: 0.67em; margin-top: 2.33em; margin-bottom: 2.33em; font-weight: bold; }

ul, ol, menu, dir { margin-top: 1em; margin-bottom: 1em; padding-left: 40px; }
ul, menu, dir { list-style-type: disc; }
ol { list-style-type: decimal; }
ul ul, ol ul, ul ol, ol ol { margin-top: 0; margin-bottom: 0; }
ul ul, ol ul { list-style-type: circle; }
ul ul ul, ul ol ul, ol ul ul, ol ol ul { list-style-type: square; }
li { display: list-item; }
dd { margin-left: 40px; }

table { display: table; border-collapse: separate; border-spacing: 2px; }
caption { display: table-caption; text-align: center; }
thead { display: table-header-group; vertical-align: middle; }
tbody { display: table-row-group; vertical-align: middle; }
tfoot { display: table-footer-group; vertical-align: middle; }
col { display: table-column; }
colgroup { display: table-column-group; }
tr { display: table-row; vertical-align: inherit; }
td, th { display: table-cell; vertical-align: inherit; padding: 1px; }
th { text-align: center; }

a:link, a[href] { color: #0000ee; text-decoration: underline; cursor: pointer; }
img { display: inline-block; }

form { margin-bottom: 1em; }
input, textarea, select, button {
    display: inline-block; font-size: 13px; font-family: sans-serif; color: #000000;
    vertical-align: baseline; line-height: 1.3;
}
input, textarea { background-color: #ffffff; border: 1px solid #a9a9a9; padding: 3px 4px;
    width: 160px; height: 17px; vertical-align: middle; }
textarea { height: 48px; vertical-align: text-bottom; }
input[type="hidden"] { display: none; }
input[type="submit"], input[type="button"], input[type="reset"], button {
    width: auto; height: auto; padding: 3px 10px; text-align: center;
    background-color: #efefef; border: 1px solid #8f8f8f; border-radius: 4px; white-space: nowrap;
    vertical-align: baseline; }
input[type="checkbox"], input[type="radio"] { width: 13px; height: 13px; padding: 0;
    margin: 3px 4px 3px 4px; vertical-align: middle; }
input[type="radio"] { border-radius: 7px; }
input[type="image"] { width: auto; height: auto; border: none; padding: 0; }
select { border: 1px solid #a9a9a9; background-color: #f8f8f8; padding: 3px 4px; min-width: 80px;
    height: 17px; border-radius: 3px; vertical-align: middle; }
option, optgroup, datalist { display: none; }
fieldset { margin: 0 2px; padding: 0.35em 0.75em 0.625em; border: 2px groove #c0c0c0; }
label { cursor: default; }
)css";
}

}  // namespace platform
