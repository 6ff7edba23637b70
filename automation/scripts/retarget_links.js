// Replaces the first occurrence of the search text in every link's markup. The links are
// listed once before the walk: a rewrite puts one new link in the old one's place, so the
// list still names every link in order, and the walk need not look each one up again in a
// document that every rewrite changes (which made it quadratic).
const links = Array.from(dom.elements('a'));
let rewritten = 0;
for (const link of links) {
    const markup = dom.outerHTML(link);
    const at = markup.indexOf(args.search);
    if (at < 0)
        continue;
    dom.setOuterHTML(link, markup.slice(0, at) + args.replacement + markup.slice(at + args.search.length));
    ++rewritten;
}
return rewritten;
