// Replaces the first occurrence of the search text in every link's markup. The walk goes by
// index up to the number of links the page had when it began, taking at each index the link
// that the document's live list holds there at that moment.
//
// A rewrite puts what the new markup parses to in the old link's place, and the links inside
// the old one leave the document with it: a link that a script nested in another comes back
// as a new link beside it (or more than one), and the list moves on by that many. Asking the
// live list for each index again would walk the document anew after every rewrite, which
// made the walk quadratic; instead the walk keeps its own copy of the list and mends it at
// each rewrite, so that it names the same links, in order, that the live list would.
const listed = dom.elements('a');
const count = listed.length;
const rest = Array.from(listed); // the list as it was before the walk, not reached yet
let next = 0;
const placed = []; // links that rewrites put in and the walk has not reached, the nearest last
const take = () => (placed.length > 0 ? placed.pop() : rest[next++]);

// Markup with no "<a" after its first character holds no link inside its first element, so
// the common link is rewritten without looking through what it holds.
const linkTag = /<a/gi;
const mayHoldLinks = markup => {
    linkTag.lastIndex = 1;
    return linkTag.test(markup);
};

let rewritten = 0;
for (let i = 0; i < count; ++i) {
    const link = take();
    if (link === undefined)
        throw new Error('no element at index ' + i);
    const markup = dom.outerHTML(link);
    const at = markup.indexOf(args.search);
    if (at < 0)
        continue;
    const inside = mayHoldLinks(markup) ? dom.countInside(link, 'a') : 0;
    const newMarkup = markup.slice(0, at) + args.replacement + markup.slice(at + args.search.length);
    const now = dom.elementsIn(dom.setOuterHTML(link, newMarkup), 'a', mayHoldLinks(newMarkup));
    ++rewritten;
    // The links that were inside the old one came right after it in the list; they are gone.
    for (let k = 0; k < inside; ++k)
        take();
    // Index i is done, whatever the live list holds there now: the first link put in, or the
    // link that followed the old one when the markup parsed to no link at all.
    if (now.length === 0)
        take();
    for (let k = now.length - 1; k >= 1; --k)
        placed.push(now[k]);
}
return rewritten;
