// Builds objects until something stops it.
var all = [];
for (;;)
    all.push({n: all.length, list: [all.length, "item " + all.length], inner: {a: 1, b: 2}});
