unit Kanji;

interface

// 日本: the code page of Western Europe has none of these.
const
  Greeting = 'Grüße';

implementation

end.
