/*
 * Returns fixed HTML documents, each shaped to lead content extraction down a different path: a
 * full article, a page without text, one with too little, and one with nothing but paragraphs. The
 * functions share no state, and the exact wording and text lengths are what tests depend on, so an
 * edit here can change which path a page takes.
 */
#include "support/web_fakes/web_page_fixtures.h"

namespace hl::test::web_page_fixtures {

// Text that does not belong to the article's content carries an upper-case marker such as
// NAV-TEXT, so a test can tell which piece slipped through. The three titles in the head differ,
// which shows the source a title was taken from, and the double blank in og:title shows whether
// blanks are collapsed. The line break inside the pre block is part of the code sample.
QByteArray articlePage()
{
    return R"html(<!DOCTYPE html>
<html lang="en">
<head>
  <meta charset="utf-8">
  <title>Slow bread | The Crumb Blog</title>
  <meta property="og:title" content="How to bake  slow bread">
  <meta name="twitter:title" content="Slow bread (twitter)">
  <script>window.tracker = "SCRIPT-TEXT";</script>
  <style>.x { color: red; }</style>
</head>
<body>
  <nav class="top"><a href="/">Home</a> <a href="/about">NAV-TEXT About</a></nav>
  <header><h1>The Crumb Blog</h1></header>
  <div class="sidebar">SIDEBAR-TEXT Popular posts and archives of the Crumb Blog.</div>
  <div class="ad">AD-TEXT Buy flour now, the best flour anywhere on the internet today.</div>
  <main>
    <article class="post-content" id="post">
      <h1>How to bake slow bread</h1>
      <p class="date">DATE-TEXT March 3</p>
      <p>Slow bread rises overnight in a cool room. The long rise gives the crumb its taste and its open holes.</p>
      <h2>What you need</h2>
      <ul>
        <li>500 g flour</li>
        <li>10 g salt</li>
        <li>a pinch of yeast</li>
      </ul>
      <p>Mix everything with <strong>350 g water</strong>, cover the bowl and <em>wait</em>. See the <a href="https://bread.example/guide">full guide</a>.</p>
      <pre><code class="language-text">day 1: mix
day 2: bake</code></pre>
      <table>
        <tr><th>Step</th><th>Time</th></tr>
        <tr><td>Rise</td><td><table><tr><th>Room</th><th>Hours</th></tr><tr><td>cool</td><td>12</td></tr></table></td></tr>
      </table>
      <div class="share">SHARE-TEXT Share this post</div>
      <div class="comments">COMMENT-TEXT Great recipe, thanks for sharing it with us!</div>
    </article>
  </main>
  <aside>ASIDE-TEXT Related posts about bread and other baked goods.</aside>
  <form><button>BUTTON-TEXT Subscribe</button></form>
  <footer>FOOTER-TEXT Copyright the Crumb Blog, all rights reserved.</footer>
</body>
</html>
)html";
}

// "Menu" and "Footer" sit in nav and footer, and the root element is empty, so removing those two
// leaves nothing.
QByteArray scriptOnlyPage()
{
    return R"html(<html><head><title>App shell page</title></head>
<body><nav>Menu</nav><div id="root"></div><script src="/app.js"></script><footer>Footer</footer></body></html>)html";
}

// The paragraph has 22 characters.
QByteArray tinyPage()
{
    return R"html(<html><head><title>Tiny page</title></head><body><p>Just a few words here.</p></body></html>)html";
}

// The two long paragraphs have 91 and 98 characters: both over 50, both under 100. The longer one
// comes second, so sorting by length visibly changes their order, and "Short one." with 10 falls
// below the lower limit.
QByteArray paragraphsOnlyPage()
{
    return R"html(<html><head><title>Notes</title></head><body>
<h1>Abc</h1>
<p>The first paragraph is long enough to count, with well over fifty characters of text in it.</p>
<p>The second paragraph is a bit longer still, so that it sorts before the first one in the fallback.</p>
<p>Short one.</p>
</body></html>)html";
}

} // namespace hl::test::web_page_fixtures
